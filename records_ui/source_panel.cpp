/*
 * Lays out and drives the records window's left column: the list of record folders, the choice
 * between a month and a date range, the figures' settings box and the staff setting. Edits to the
 * date controls or the settings box reach `changed()` through `changedHere()`, which `restore`
 * silences by holding `restoring_` while it fills the controls; `rememberPeriod` skips its writes
 * under the same flag. `restore` ends by starting the repeated-folder check, and the watcher's
 * `finished` signal hands its result to `repeatsChecked`. Periods come from the month edit and the
 * settings' closing day, or from the two day edits, depending on which radio button is checked.
 */
#include "records_ui/source_panel.h"

#include "records/figures/figures.h"
#include "records/reading/folder_copies.h"
#include "records/reading/folder_identity.h"
#include "records/sheets/cell_texts.h"
#include "records_ui/controls.h"
#include "records_ui/figure_settings_box.h"
#include "records_ui/folder_list.h"
#include "records_ui/qt_dates.h"
#include "records_pages/qt_text.h"
#include "records_ui/staff_setting.h"
#include "records_ui/window_settings.h"
#include "records_ui/window_threads.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>

namespace stampora::records_ui {

namespace rec = stampora::records;

// Builds the column first and only then creates the actions and connections, since both use the
// buttons and the settings box made here.
SourcePanel::SourcePanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    // Stretch 1 gives the folder list all spare height; the period, settings and staff boxes keep
    // their natural sizes.
    layout->addWidget(createFolderBox(), 1);
    layout->addWidget(createPeriodBox());
    figureBox_ = new FigureSettingsBox(this);
    layout->addWidget(figureBox_);
    staffSetting_ = new StaffSetting(this);
    layout->addWidget(staffSetting_);
    // Fixes the column's narrowest width to what its contents laid out now ask for.
    setMinimumWidth(sizeHint().width());
    createActions();
    connectControls();
}

QGroupBox* SourcePanel::createFolderBox()
{
    auto* box = new QGroupBox(QStringLiteral("記録のフォルダ"), this);
    auto* layout = new QVBoxLayout(box);
    // The model is owned by the panel rather than the box; the view and the note are children of
    // the box.
    folderModel_ = new FolderList(this);
    folderView_ = new QListView(box);
    folderView_->setObjectName(QStringLiteral("folders"));
    folderView_->setAccessibleName(QStringLiteral("記録のフォルダ"));
    folderView_->setModel(folderModel_);
    // Paths are changed only through the add and remove controls, never typed into the list.
    folderView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several rows can be chosen at once for `removeChosenFolders`.
    folderView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long paths keep both their start and their folder name, with the middle shortened.
    folderView_->setTextElideMode(Qt::ElideMiddle);
    folderView_->setMinimumHeight(80);
    // Thousands of folders: only the rows shown are laid out.
    folderView_->setUniformItemSizes(true);
    layout->addWidget(folderView_);
    // Stays hidden until `dropRepeats` fills it; its text can be selected so the dropped paths can
    // be copied.
    folderNote_ = new QLabel(box);
    folderNote_->setObjectName(QStringLiteral("folderNote"));
    folderNote_->setWordWrap(true);
    folderNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderNote_->hide();
    layout->addWidget(folderNote_);
    auto* buttons = new QHBoxLayout;
    addFolderButton_ = makeButton(QStringLiteral("追加…"), box);
    addFolderButton_->setObjectName(QStringLiteral("addFolder"));
    removeFolderButton_ = makeButton(QStringLiteral("外す"), box);
    removeFolderButton_->setObjectName(QStringLiteral("removeFolder"));
    buttons->addWidget(addFolderButton_);
    buttons->addWidget(removeFolderButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

QGroupBox* SourcePanel::createPeriodBox()
{
    auto* box = new QGroupBox(QStringLiteral("期間"), this);
    auto* layout = new QGridLayout(box);
    monthChoice_ = new QRadioButton(QStringLiteral("月"), box);
    monthChoice_->setObjectName(QStringLiteral("monthChoice"));
    rangeChoice_ = new QRadioButton(QStringLiteral("日付で指定"), box);
    rangeChoice_->setObjectName(QStringLiteral("rangeChoice"));
    auto* kinds = new QButtonGroup(box);
    kinds->addButton(monthChoice_);
    kinds->addButton(rangeChoice_);
    // Checked before `connectControls`, so no `toggled` signal reaches `periodKindChanged` yet;
    // `restore` calls it directly to set the enabled states.
    monthChoice_->setChecked(true);
    previousMonthButton_ = new QToolButton(box);
    previousMonthButton_->setObjectName(QStringLiteral("previousMonth"));
    previousMonthButton_->setText(QStringLiteral("◀"));
    previousMonthButton_->setAccessibleName(QStringLiteral("前の月"));
    nextMonthButton_ = new QToolButton(box);
    nextMonthButton_->setObjectName(QStringLiteral("nextMonth"));
    nextMonthButton_->setText(QStringLiteral("▶"));
    nextMonthButton_->setAccessibleName(QStringLiteral("次の月"));
    // Lets the month arrows take focus by Tab and by click, as their place in `focusOrder()`
    // needs.
    for (QToolButton* b : {previousMonthButton_, nextMonthButton_})
        b->setFocusPolicy(Qt::StrongFocus);
    monthEdit_ = new QDateEdit(box);
    monthEdit_->setObjectName(QStringLiteral("month"));
    monthEdit_->setAccessibleName(QStringLiteral("月"));
    // Only year and month are shown; `stepMonth` and `restore` keep the date on the 1st.
    monthEdit_->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    monthEdit_->setAlignment(Qt::AlignCenter);
    fromEdit_ = new QDateEdit(box);
    fromEdit_->setObjectName(QStringLiteral("from"));
    fromEdit_->setAccessibleName(QStringLiteral("開始日"));
    toEdit_ = new QDateEdit(box);
    toEdit_->setObjectName(QStringLiteral("to"));
    toEdit_->setAccessibleName(QStringLiteral("終了日"));
    for (QDateEdit* e : {fromEdit_, toEdit_}) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
    }
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(previousMonthButton_);
    monthRow->addWidget(monthEdit_, 1);
    monthRow->addWidget(nextMonthButton_);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(fromEdit_, 1);
    rangeRow->addWidget(new QLabel(QStringLiteral("〜"), box));
    rangeRow->addWidget(toEdit_, 1);
    monthDays_ = new QLabel(box);
    monthDays_->setObjectName(QStringLiteral("monthDays"));
    monthDays_->setAlignment(Qt::AlignCenter);
    // Five rows, each spanning both grid columns: month choice, month row, its days, range choice,
    // range row.
    layout->addWidget(monthChoice_, 0, 0, 1, 2);
    layout->addLayout(monthRow, 1, 0, 1, 2);
    layout->addWidget(monthDays_, 2, 0, 1, 2);
    layout->addWidget(rangeChoice_, 3, 0, 1, 2);
    layout->addLayout(rangeRow, 4, 0, 1, 2);
    return box;
}

// The shortcuts of the column's controls work anywhere in the window.
void SourcePanel::createActions()
{
    const auto action = [this](const QString& name, const QKeySequence& keys, QAbstractButton* button,
                               auto slot) {
        QAction* a = addWindowShortcut(this, name, keys, button);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("フォルダを追加"), QKeySequence(Qt::CTRL | Qt::Key_O), addFolderButton_,
           &SourcePanel::chooseFolder);
    // Kept so `periodKindChanged` can switch Alt+Left and Alt+Right off while a date range is
    // chosen.
    previousMonthAction_ = action(QStringLiteral("前の月"), QKeySequence(Qt::ALT | Qt::Key_Left),
                                  previousMonthButton_, [this] { stepMonth(-1); });
    nextMonthAction_ = action(QStringLiteral("次の月"), QKeySequence(Qt::ALT | Qt::Key_Right),
                              nextMonthButton_, [this] { stepMonth(1); });

    auto* remove = new QAction(QStringLiteral("フォルダを外す"), folderView_);
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list has focus, so the key still edits the date fields.
    remove->setShortcutContext(Qt::WidgetShortcut);
    folderView_->addAction(remove);
    connect(remove, &QAction::triggered, this, &SourcePanel::removeChosenFolders);
    removeFolderButton_->setToolTip(
        QStringLiteral("選んだフォルダを一覧から外します（一覧で Delete）。記録ファイルはそのままです"));
}

void SourcePanel::connectControls()
{
    connect(monthChoice_, &QRadioButton::toggled, this, &SourcePanel::periodKindChanged);
    // Every date edit remembers the period, refreshes the month's days and asks for a new reading;
    // during `restore` the first and last of these do nothing.
    for (QDateEdit* e : {monthEdit_, fromEdit_, toEdit_})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            rememberPeriod();
            showMonthDays();
            changedHere();
        });
    // A new closing day moves the pay month's days, so the label under the month is redone too.
    connect(figureBox_, &FigureSettingsBox::changed, this, [this] {
        showMonthDays();
        changedHere();
    });
    connect(addFolderButton_, &QPushButton::clicked, this, &SourcePanel::chooseFolder);
    connect(removeFolderButton_, &QPushButton::clicked, this, &SourcePanel::removeChosenFolders);
    connect(previousMonthButton_, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(nextMonthButton_, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(folderView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SourcePanel::updateRemoveButton);
    connect(&repeatCheck_, &QFutureWatcher<std::vector<std::size_t>>::finished, this,
            &SourcePanel::repeatsChecked);
}

// Follows the column's layout top to bottom, then hands on to the settings box and the staff
// setting.
QList<QWidget*> SourcePanel::focusOrder() const
{
    return QList<QWidget*>{folderView_,      addFolderButton_, removeFolderButton_, monthChoice_,
                           previousMonthButton_, monthEdit_, nextMonthButton_,    rangeChoice_,
                           fromEdit_,        toEdit_}
        + figureBox_->focusOrder() + staffSetting_->focusOrder();
}

void SourcePanel::restore(const StartOptions& options)
{
    // From here until `restoring_` is cleared, filling the controls neither writes settings nor
    // emits `changed()`.
    restoring_ = true;
    staffSetting_->restore();
    QSettings settings;
    std::vector<std::filesystem::path> listed;
    // Folders from the command line replace the remembered list entirely.
    if (options.folders) {
        listed = *options.folders;
    } else {
        const QStringList remembered = settings.value(window_settings::folders).toStringList();
        listed.reserve(static_cast<std::size_t>(remembered.size()));
        for (const QString& folder : remembered)
            listed.emplace_back(folder.toStdString());
    }
    // Also counts a list change, so a repeat check of an earlier list is not applied over this
    // one.
    setFolders(std::move(listed));
    // Must come before the running month is worked out, since that reads the restored closing day.
    restoreNotes_ = figureBox_->restore();
    const QDate today = QDate::currentDate();
    // A month from the command line always means month mode, whatever kind was remembered.
    const bool range = !options.month
        && settings.value(window_settings::periodKind).toString() == QLatin1String(window_settings::periodRange);
    // The window opens on the pay month running today.
    const rec::CalendarMonth running = rec::payMonthOf(dayOfDate(today), figureBox_->settings().closingDay);
    // The month edit is not read from the settings: `rememberPeriod` never stores it.
    monthEdit_->setDate(options.month ? firstOfMonth(*options.month) : QDate(running.year, running.month, 1));
    // With nothing remembered, the range defaults to the 1st of the current calendar month through
    // today.
    fromEdit_->setDate(settings.value(window_settings::periodFrom, firstOfMonth(today)).toDate());
    toEdit_->setDate(settings.value(window_settings::periodTo, today).toDate());
    (range ? rangeChoice_ : monthChoice_)->setChecked(true);
    // Called directly because checking an already checked button emits no `toggled`, which would
    // leave the enabled states unset.
    periodKindChanged();
    // Called directly because `dateChanged` does not fire when `setDate` leaves the date
    // unchanged.
    showMonthDays();
    restoring_ = false;
    // Repeats dropped from the check are written back only when the list came from the settings,
    // not from the command line.
    checkRepeats(!options.folders);
}

// Remembered only when changed here, as the folders are.
void SourcePanel::rememberPeriod()
{
    if (restoring_)
        return;
    QSettings settings;
    // Stores the kind and both range days, but not the month, whichever kind is chosen.
    settings.setValue(window_settings::periodKind,
                      QLatin1String(rangeChoice_->isChecked() ? window_settings::periodRange
                                                              : window_settings::periodMonth));
    settings.setValue(window_settings::periodFrom, fromEdit_->date());
    settings.setValue(window_settings::periodTo, toEdit_->date());
}

void SourcePanel::changedHere()
{
    if (!restoring_)
        emit changed();
}

void SourcePanel::periodKindChanged()
{
    const bool month = monthChoice_->isChecked();
    // Enables only the controls of the chosen kind, along with their keyboard shortcuts.
    for (QWidget* w : std::initializer_list<QWidget*>{previousMonthButton_, monthEdit_, nextMonthButton_})
        w->setEnabled(month);
    fromEdit_->setEnabled(!month);
    toEdit_->setEnabled(!month);
    previousMonthAction_->setEnabled(month);
    nextMonthAction_->setEnabled(month);
    // Both steps do nothing while `restore` runs.
    rememberPeriod();
    changedHere();
}

void SourcePanel::stepMonth(int months)
{
    if (!monthChoice_->isChecked())
        return;
    // Stepping from the 1st keeps the step exact: 2026-01-01 with -1 gives 2025-12-01. The new
    // date then goes through `dateChanged`, which remembers the period and asks for a reading.
    monthEdit_->setDate(firstOfMonth(monthEdit_->date()).addMonths(months));
}

QString SourcePanel::periodProblem() const
{
    // A month is always readable; only a range is checked.
    if (!rangeChoice_->isChecked())
        return {};
    // Reversed days are reported first, before the length test.
    if (fromEdit_->date() > toEdit_->date())
        return QStringLiteral("開始日が終了日より後です。期間を直してください");
    if (rec::periodTooLong(range()))
        return text(rec::periodTooLongText());
    return {};
}

rec::DateRange SourcePanel::range() const
{
    // In month mode the days run from closing day to closing day, as `monthRange` gives them for
    // the settings' closing day.
    if (monthChoice_->isChecked()) {
        const QDate month = monthEdit_->date();
        return rec::monthRange(month.year(), month.month(), figureBox_->settings().closingDay);
    }
    // Taken as the two edits stand; `periodProblem` is what rejects a reversed pair.
    return {dayOfDate(fromEdit_->date()), dayOfDate(toEdit_->date())};
}

rec::FigureSettings SourcePanel::figureSettings() const { return figureBox_->settings(); }

// A pay month that closes on a day of the month spans two calendar months:
// its days stand under it.
void SourcePanel::showMonthDays()
{
    const QDate month = monthEdit_->date();
    // Uses the month edit even while a range is chosen, so the label is already right when the
    // user switches back.
    const rec::DateRange days =
        rec::monthRange(month.year(), month.month(), figureBox_->settings().closingDay);
    const QString shown = text(rec::periodText(days));
    monthDays_->setText(shown);
    // Screen readers hear the days with a prefix, since the label alone is only dates.
    monthDays_->setAccessibleName(QStringLiteral("月の期間 ") + shown);
}

QString SourcePanel::periodName() const
{
    // Named by the month edit's calendar month, even when the pay month's days reach into the
    // month before.
    if (monthChoice_->isChecked())
        return monthEdit_->date().toString(QStringLiteral("yyyy-MM"));
    return fromEdit_->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
        + toEdit_->date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace stampora::records_ui
