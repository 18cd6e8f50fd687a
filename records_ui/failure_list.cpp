/*
 * Shows failure reasons either in a plain message box or, when there are many, in a dialog of
 * their own. showFailureList picks between the two by count. The dialog puts the intro and the
 * count in a selectable label, the reasons in a read-only list that takes the spare height, and an
 * OK button below them.
 */
#include "records_ui/failure_list.h"

#include "records_ui/controls.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace stampora::records_ui {

FailureList::FailureList(const QString& title, const QString& intro, const QStringList& reasons,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("failureList"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The count comes from reasons.size(), so 250 reasons end the label with "250 件:"; intro()
    // returns this whole text, not the intro passed in.
    intro_ = new QLabel(QStringLiteral("%1\n\n%2 件:").arg(intro).arg(reasons.size()), this);
    intro_->setObjectName(QStringLiteral("failureCount"));
    intro_->setWordWrap(true);
    intro_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(intro_);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("failures"));
    list_->setAccessibleName(QStringLiteral("理由の一覧 %1 件").arg(reasons.size()));
    // The model is parented to the view, so it is destroyed with the dialog; rows cannot be
    // edited, but several can be selected at once.
    list_->setModel(new QStringListModel(reasons, list_));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setTextElideMode(Qt::ElideMiddle);
    // Every row one line high: the view lays out only the rows it shows.
    list_->setUniformItemSizes(true);
    // Stretch factor 1: as the dialog grows, only the list grows, and the label and the OK button
    // keep their height.
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    resize(720, 420);
}

QString FailureList::intro() const { return intro_->text(); }

void showFailureList(QWidget* window, const QString& title, const QString& intro,
                  const QStringList& reasons)
{
    // boxedAtMost is 3: three reasons go into the message box, joined one per line under the
    // intro, and four go into a FailureList.
    if (reasons.size() <= FailureList::boxedAtMost) {
        showFailure(window, title, intro + QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n')));
        return;
    }
    auto* dialog = new FailureList(title, intro, reasons, window);
    // open() returns at once, unlike exec(); WA_DeleteOnClose frees the dialog when it closes, and
    // window modality blocks only `window`.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

} // namespace stampora::records_ui
