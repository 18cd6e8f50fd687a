/*
 * Builds the staff tab with a row of four buttons, a message label and an editable table over a
 * StaffModel, filled from a StaffSource. Each changed signal from the source refills the model,
 * unless the clerk has unsaved edits, which are kept. Saving first tries a checked write-back, and
 * on WriteBackConflict asks whether to overrule it, read the file again, or cancel. updateButtons
 * runs after each change so the buttons follow whether a list is shown or edited, whether a file
 * is named, and whether a reading with a sheet is set.
 */
#include "records_ui/staff_page.h"

#include "records/staff/staff_file.h"
#include "records/figures/timesheet.h"
#include "records_ui/controls.h"
#include "records_ui/staff_source.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace stampora::records_ui {

namespace rec = stampora::records;

StaffPage::StaffPage(StaffSource& source, QWidget* parent) : QWidget(parent), source_(source)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton_ = makeButton(QStringLiteral("社員を追加"), this);
    addButton_->setObjectName(QStringLiteral("addEmployee"));
    leftButton_ = makeButton(QStringLiteral("退職日の列を追加"), this);
    leftButton_->setObjectName(QStringLiteral("addLeftColumn"));
    startButton_ = makeButton(QStringLiteral("記録の番号から名簿を作る"), this);
    startButton_->setObjectName(QStringLiteral("startStaff"));
    saveButton_ = makeButton(QStringLiteral("保存"), this);
    saveButton_->setObjectName(QStringLiteral("saveStaff"));
    saveButton_->setToolTip(QStringLiteral("名簿をファイルに書き戻します（一時ファイルに書いてから置き換えます）"));
    for (QPushButton* b : {addButton_, leftButton_, startButton_, saveButton_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("staffMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);
    view_ = makeTable(QStringLiteral("社員名簿"), &model_, this);
    // Single cells are selected, and any key starts editing the current cell, as well as a double
    // click or the edit key.
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(view_, 1);

    connect(addButton_, &QPushButton::clicked, this, &StaffPage::addEmployee);
    connect(leftButton_, &QPushButton::clicked, this, &StaffPage::addLeftColumn);
    connect(startButton_, &QPushButton::clicked, this, &StaffPage::startFromRecords);
    connect(saveButton_, &QPushButton::clicked, this, &StaffPage::save);
    // The edited flag decides whether save is enabled.
    connect(&model_, &StaffModel::editedChanged, this, &StaffPage::updateButtons);
    connect(&source_, &StaffSource::changed, this, &StaffPage::sourceChanged);
    // A refused read only shows its reason; the model keeps what it shows.
    connect(&source_, &StaffSource::refused, this, [this](const QString& why) {
        say(why + QStringLiteral("（前に読めた名簿を使っています）"), true);
    });
    // Fills the page from whatever the source already holds when the page is built.
    sourceChanged();
}

QList<QWidget*> StaffPage::focusOrder() const
{
    return {addButton_, leftButton_, startButton_, saveButton_, view_};
}

void StaffPage::sourceChanged()
{
    // The clerk's unsaved edits are kept over a change on disk.
    if (model_.edited()) {
        say(QStringLiteral("名簿のファイルが変わりましたが、保存していない変更があるため表示はそのままです"), true);
        return;
    }
    // takeCopy hands its copy over once, so the model edits a list of its own, apart from the
    // source's shared one.
    model_.show(source_.takeCopy());
    fitColumns(view_);
    // The first match sets the message: a reading under way with no list yet, then no file named,
    // then a missing file, then a refused one, and otherwise the file's path.
    if (source_.reading() && !source_.list() && !source_.file().empty())
        say(QStringLiteral("%1 を読んでいます…").arg(QString::fromStdString(source_.file().string())),
            false);
    else if (source_.file().empty())
        say(QStringLiteral("社員名簿は指定されていません（左の「社員名簿」で CSV ファイルを指定します）"), false);
    else if (source_.missing())
        say(QStringLiteral("%1 はまだありません。「記録の番号から名簿を作る」で始められます")
                .arg(QString::fromStdString(source_.file().string())),
            false);
    else if (!source_.problem().isEmpty())
        say(source_.problem(), true);
    else
        say(QString::fromStdString(source_.file().string()), false);
    // Also needed on the early return's opposite path: a new list or file changes which buttons
    // apply.
    updateButtons();
}

void StaffPage::save()
{
    // Nothing is shown, so there is nothing to write.
    if (!model_.list())
        return;
    // The outer try also catches a failure of the overruled write; the model stays edited, so save
    // stays enabled for another try.
    try {
        try {
            source_.save(*model_.list());
        } catch (const rec::WriteBackConflict& e) {
            // A false answer means the clerk cancelled or chose to read again, and the model is
            // not marked saved here.
            if (!askToReplace(QString::fromStdString(e.what())))
                return;
            source_.save(*model_.list(), rec::WriteBack::Overruled);
        }
        // markSaved emits nothing, so updateButtons is called by hand to disable save.
        model_.markSaved();
        say(QStringLiteral("%1 に保存しました").arg(QString::fromStdString(source_.file().string())),
            false);
        updateButtons();
        emit saved();
    } catch (const std::exception& e) {
        say(QStringLiteral("保存できません: ") + QString::fromStdString(e.what()), true);
    }
}

bool StaffPage::askToReplace(const QString& why)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("社員名簿の保存"),
                    QStringLiteral("社員名簿を保存する前に確かめてください。"), QMessageBox::NoButton,
                    this);
    box.setInformativeText(why + QStringLiteral(
        "\n\n置き換えると、ほかのプログラムの変更は失われます。"
        "「読み直す」を選ぶと、この画面の変更を捨ててファイルを読み直します。"));
    QPushButton* replace =
        box.addButton(QStringLiteral("それでも置き換える"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceStaff"));
    QPushButton* reread = box.addButton(QStringLiteral("読み直す"), QMessageBox::ResetRole);
    reread->setObjectName(QStringLiteral("rereadStaff"));
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelStaff"));
    box.setObjectName(QStringLiteral("staffReplaceQuestion"));
    // Cancel is both default and escape button, so Enter or Esc never replaces the file.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace)
        return true;
    if (box.clickedButton() == reread) {
        // Cleared first: sourceChanged keeps the table while edits are pending, so without this
        // the reread list would never be shown.
        model_.markSaved();
        say(QStringLiteral("社員名簿を読み直しています…"), false);
        // reload(true) announces even when the file reads the same as the list in use, so the
        // table is refilled either way.
        source_.reload(true);
    } else {
        say(QStringLiteral("保存していません: ") + why, true);
    }
    return false;
}

void StaffPage::addEmployee()
{
    const int row = model_.addEmployee();
    // No list is shown, so no row was added.
    if (row < 0)
        return;
    const QModelIndex first = model_.index(row, 0);
    view_->setCurrentIndex(first);
    // Opens an editor on the new row's first cell so the clerk can type at once.
    view_->edit(first);
}

void StaffPage::addLeftColumn()
{
    // Returns the existing column when there is one; updateButtons then disables this button,
    // since the column now exists.
    model_.ensureColumn(rec::staffLeftTitle);
    fitColumns(view_);
    updateButtons();
}

void StaffPage::startFromRecords()
{
    // Needs a reading that holds a timesheet; the button is disabled otherwise.
    if (!reading_ || !reading_->sheet)
        return;
    const rec::Timesheet& sheet = *reading_->sheet;
    std::vector<std::string> numbers;
    // One number per entry in sheet.people, each id turned into its text through sheet.numbers.
    for (const std::uint32_t id : sheet.people)
        numbers.push_back(sheet.numbers.text(id));
    // Unsaved until the names are filled in and 保存 is pressed.
    model_.show(rec::staffListFromNumbers(numbers), true);
    say(QStringLiteral("記録の番号から名簿を作りました。氏名を入れて「保存」を押してください"), false);
    fitColumns(view_);
    updateButtons();
}

void StaffPage::say(const QString& message, bool problem)
{
    message_->setText(message);
    // Problem messages get a colour; others clear the style sheet, so an earlier problem's colour
    // does not stay.
    message_->setStyleSheet(problem ? QStringLiteral("color: #c00000") : QString());
}

void StaffPage::updateButtons()
{
    const bool shown = model_.list().has_value();
    addButton_->setEnabled(shown);
    // The && means list() is dereferenced only when shown is true.
    leftButton_->setEnabled(shown && !model_.list()->columnOf(rec::staffLeftTitle));
    // Starting from the records needs a named file with no list read from it and a reading with a
    // sheet.
    startButton_->setEnabled(!source_.file().empty() && !source_.list() && reading_ && reading_->sheet);
    // Saving needs a named file to write to and unsaved edits.
    saveButton_->setEnabled(shown && model_.edited() && !source_.file().empty());
}

} // namespace stampora::records_ui
