/*
 * Keeps the staff-list file path in a line edit with a chooser button, and stores it in QSettings
 * under window_settings::staffFile. taken is the one place that compares the trimmed text with
 * shown_, stores it and emits fileChanged, reached by a finished edit, by setFile, or by the
 * chooser through setFile. restore loads shown_ and the text together, so loading the stored value
 * never counts as a change.
 */
#include "records_ui/staff_setting.h"

#include "records_ui/controls.h"
#include "records_ui/window_settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace stampora::records_ui {

StaffSetting::StaffSetting(QWidget* parent) : QGroupBox(QStringLiteral("社員名簿"), parent)
{
    auto* layout = new QHBoxLayout(this);
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("staffFile"));
    fileEdit_->setAccessibleName(QStringLiteral("社員名簿"));
    fileEdit_->setPlaceholderText(QStringLiteral("なし（番号だけで表示）"));
    fileEdit_->setClearButtonEnabled(true);
    fileEdit_->setToolTip(QStringLiteral("社員番号と氏名の CSV ファイル。空なら名簿を使いません"));
    chooseButton_ = makeButton(QStringLiteral("社員名簿…"), this);
    chooseButton_->setObjectName(QStringLiteral("chooseStaff"));
    chooseButton_->setAccessibleName(QStringLiteral("社員名簿…"));
    layout->addWidget(fileEdit_, 1);
    layout->addWidget(chooseButton_);
    connect(chooseButton_, &QPushButton::clicked, this, &StaffSetting::chooseFile);
    // A typed path counts once it is finished, not at each key.
    connect(fileEdit_, &QLineEdit::editingFinished, this, &StaffSetting::taken);
}

void StaffSetting::restore()
{
    // shown_ is set along with the text, so a later editingFinished finds no change and emits
    // nothing.
    shown_ = QSettings().value(window_settings::staffFile).toString();
    fileEdit_->setText(shown_);
}

std::filesystem::path StaffSetting::file() const
{
    // Trimmed, so spaces around a typed path never reach the path.
    return fileEdit_->text().trimmed().toStdString();
}

void StaffSetting::setFile(const std::filesystem::path& file)
{
    fileEdit_->setText(QString::fromStdString(file.string()));
    // setText does not emit editingFinished, so the new path is taken here.
    taken();
}

QList<QWidget*> StaffSetting::focusOrder() const { return {fileEdit_, chooseButton_}; }

void StaffSetting::chooseFile()
{
    QFileDialog dialog(window(), QStringLiteral("社員名簿"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), QStringLiteral("すべてのファイル (*)")});
    // A list not kept yet is named here and started in its tab.
    dialog.setFileMode(QFileDialog::AnyFile);
    // AnyFile accepts a name that does not exist yet, and choosing a name writes nothing, so no
    // overwrite question is asked.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Opens in the folder of the file shown; with none, the dialog's default folder is used.
    if (!shown_.isEmpty())
        dialog.setDirectory(QFileInfo(shown_).absolutePath());
    // Cancelling leaves the setting as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    setFile(dialog.selectedFiles().front().toStdString());
}

void StaffSetting::taken()
{
    const QString now = fileEdit_->text().trimmed();
    // The same text twice, or an unchanged path after focus leaves, is not stored or emitted
    // again; empty text is stored like any other, meaning no list.
    if (now == shown_)
        return;
    shown_ = now;
    QSettings().setValue(window_settings::staffFile, now);
    emit fileChanged();
}

} // namespace stampora::records_ui
