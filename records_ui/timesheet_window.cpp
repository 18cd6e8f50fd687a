/*
 * Runs the records window: it lays out the button row, the source panel on the left and the
 * verdict and tabs on the right, then wires them to the loader, the folder watcher, the staff
 * source and the saver. Each reload gathers the panel's folders, period and settings, the
 * corrections switch and the staff list, and hands them to loader_. The loader's answer returns
 * through display, which stores it in reading_ and passes it on to the tabs, the staff page, the
 * verdict, the actions and the status line. Saving and printing read reading_, so they act on
 * whatever reading was last shown.
 */
#include "records_ui/timesheet_window.h"

#include "records/check/check.h"
#include "records/front/finding_period.h"
#include "records/front/finding_words.h"
#include "records/figures/timesheet.h"
#include "records_ui/book_printing.h"
#include "records_ui/correction_dialog.h"
#include "records_ui/controls.h"
#include "records_ui/failure_list.h"
#include "records_pages/qt_text.h"
#include "records_ui/reading_stop.h"
#include "records_ui/sheet_tabs.h"
#include "records_ui/staff_page.h"
#include "records_ui/staff_setting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

// Shared by the verdict's mark and words: soundColour when nothing found touches the period's
// figures, problemColour otherwise.
const QColor soundColour(0, 128, 0);
const QColor problemColour(192, 0, 0);

} // namespace

// The steps run in a fixed order: the buttons and tabs must exist before setFocusOrder,
// createActions and connectParts use them. The panel is restored only after connectParts, so a
// changed signal it emits then already reaches reload.
TimesheetWindow::TimesheetWindow(const StartOptions& options, QWidget* parent)
    : QMainWindow(parent), saver_(new SheetSaver(this))
{
    setWindowTitle(QStringLiteral("勤務表"));
    setObjectName(QStringLiteral("TimesheetWindow"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(10, 8, 10, 4);
    outer->setSpacing(8);
    // Makes reloadButton_ and the others that createActions and setFocusOrder use later.
    outer->addLayout(createButtons(central));
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter, 1);
    // Left: what is read, for which period, with which settings; right:
    // the verdict and the tables.
    panel_ = new SourcePanel(splitter);
    splitter->addWidget(panel_);
    // Makes tabs_ and staffPage_, which createActions needs for addRowAction and setFocusOrder
    // needs for their focus lists.
    splitter->addWidget(createTabs(splitter));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Must come before connectParts, whose progress and save handlers write to progressBar_ and
    // statusLabel_.
    createStatusBar();
    setFocusOrder();
    createActions();
    connectParts();

    panel_->restore(options);
    // The notes from restoring are joined with 。 into one passing status bar message.
    if (!panel_->restoreNotes().isEmpty())
        statusBar()->showMessage(panel_->restoreNotes().join(QStringLiteral("。")));
    // Points the staff source at the restored file; later choices reach it through the fileChanged
    // connection.
    staff_.setFile(panel_->staffSetting()->file());
    // With no reading yet, updateActions finds no sheet, so saving, printing and correcting all
    // start disabled.
    updateActions();
    resize(1180, 760);
    // The first reading starts when the panel has looked at its folders
    // (SourcePanel::changed): one reading, whatever was set up before it.
}

TimesheetWindow::~TimesheetWindow() = default;

QHBoxLayout* TimesheetWindow::createButtons(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    // Each button gets an object name beside its caption, so it can be found by name.
    const auto button = [&](const QString& caption, const QString& name) {
        QPushButton* b = makeButton(caption, parent);
        b->setObjectName(name);
        return b;
    };
    reloadButton_ = button(QStringLiteral("再読み込み"), QStringLiteral("reload"));
    excelButton_ = button(QStringLiteral("Excel に保存"), QStringLiteral("excel"));
    csvButton_ = button(QStringLiteral("CSV に保存"), QStringLiteral("csv"));
    printButton_ = button(QStringLiteral("印刷"), QStringLiteral("print"));
    pdfButton_ = button(QStringLiteral("PDF に保存"), QStringLiteral("pdf"));
    for (QPushButton* b : {reloadButton_, excelButton_, csvButton_, printButton_, pdfButton_}) {
        // At least 104 pixels or the button's own hint, whichever is wider: a hint of 90 gives 104
        // and a hint of 130 stays 130, so the short captions line up.
        b->setMinimumWidth(std::max(b->sizeHint().width(), 104));
        row->addWidget(b);
        // The gap sets reloading apart from the save and print buttons that follow it.
        if (b == reloadButton_)
            row->addSpacing(16);
    }
    // For both 印刷 and PDF に保存: everyone's books or the one on screen.
    printScope_ = new QComboBox(parent);
    printScope_->setObjectName(QStringLiteral("printScope"));
    printScope_->setAccessibleName(QStringLiteral("印刷と PDF の対象"));
    printScope_->setToolTip(QStringLiteral("印刷と PDF に保存で、全員の出勤簿か、出勤簿タブに表示中の社員の出勤簿だけかを選びます"));
    // Index 1 is the one-employee choice: printedEmployee tests for it and updatePrintScope
    // renames it.
    printScope_->addItems({QStringLiteral("対象: 全員"), QStringLiteral("対象: 表示中の社員だけ")});
    // As wide whoever it names: the row does not move when the employee changes.
    printScope_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Keeps room for 18 characters, the width the existing comment above relies on.
    printScope_->setMinimumContentsLength(18);
    row->addWidget(printScope_);
    row->addSpacing(16);
    correctButton_ = button(QStringLiteral("修正…"), QStringLiteral("correct"));
    row->addWidget(correctButton_);
    correctionsSwitch_ = new QCheckBox(QStringLiteral("打刻修正を反映"), parent);
    correctionsSwitch_->setObjectName(QStringLiteral("withCorrections"));
    correctionsSwitch_->setAccessibleName(QStringLiteral("打刻修正を反映"));
    correctionsSwitch_->setToolTip(QStringLiteral("外すと、打刻機の記録だけで勤務表を作ります（監査用）"));
    // Starts checked. Toggling rereads, and the correct action follows the switch the next time
    // updateActions runs.
    correctionsSwitch_->setChecked(true);
    connect(correctionsSwitch_, &QCheckBox::toggled, this, &TimesheetWindow::reload);
    row->addWidget(correctionsSwitch_);
    row->addStretch(1);
    return row;
}

// The window's own shortcuts; the folders' and the period's are
// SourcePanel's, the filter's SheetTabs'.
void TimesheetWindow::createActions()
{
    // Ties a shortcut, a button and a slot together. A click triggers the action, and only the
    // action calls the slot, so the key and the click take the same path.
    const auto action = [this](const QString& name, const QKeySequence& keys, QPushButton* button,
                               auto slot) {
        QAction* a = addWindowShortcut(this, name, keys, button);
        connect(a, &QAction::triggered, this, slot);
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        return a;
    };
    // Reloading has no stored action: updateActions never disables it.
    action(QStringLiteral("再読み込み"), QKeySequence(Qt::Key_F5), reloadButton_, &TimesheetWindow::reload);
    excelAction_ = action(QStringLiteral("Excel に保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                          excelButton_, &TimesheetWindow::saveExcel);
    csvAction_ = action(QStringLiteral("CSV に保存"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                        csvButton_, &TimesheetWindow::saveCsv);
    printAction_ = action(QStringLiteral("印刷"), QKeySequence(Qt::CTRL | Qt::Key_P), printButton_,
                          &TimesheetWindow::print);
    pdfAction_ = action(QStringLiteral("PDF に保存"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                        pdfButton_, &TimesheetWindow::savePdf);
    correctAction_ = action(QStringLiteral("修正…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                            correctButton_, &TimesheetWindow::correct);
    // The same correct action is also offered on the tabs' rows, so its enabled state reaches them
    // too.
    tabs_->addRowAction(correctAction_);
    // Added to the window itself, so Ctrl+Q closes it even though no button shows the action.
    auto* quit = new QAction(QStringLiteral("閉じる"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

QWidget* TimesheetWindow::createTabs(QSplitter* splitter)
{
    auto* side = new QWidget(splitter);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 0, 0, 0);
    auto* verdictRow = new QHBoxLayout;
    // Holds the ● or ▲ that showVerdict sets, coloured like the words.
    verdictMark_ = new QLabel(side);
    verdictMark_->setObjectName(QStringLiteral("verdictMark"));
    verdictMark_->setAccessibleName(QStringLiteral("確認の結果の印"));
    verdictLabel_ = new QLabel(side);
    verdictLabel_->setObjectName(QStringLiteral("verdict"));
    // As plain text, folder names and messages are never taken as markup; mouse selection lets
    // them be copied.
    verdictLabel_->setTextFormat(Qt::PlainText);
    verdictLabel_->setWordWrap(true);
    verdictLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QFont strong = strongFont(verdictLabel_->font());
    verdictLabel_->setFont(strong);
    verdictMark_->setFont(strong);
    verdictRow->addWidget(verdictMark_);
    verdictRow->addWidget(verdictLabel_, 1);
    layout->addLayout(verdictRow);
    tabs_ = new SheetTabs(side);
    // The staff page is built over staff_ and added as the 社員名簿 tab; display later gives it each
    // reading.
    staffPage_ = new StaffPage(staff_, tabs_);
    tabs_->addTab(staffPage_, QStringLiteral("社員名簿"));
    layout->addWidget(tabs_, 1);
    return side;
}

void TimesheetWindow::createStatusBar()
{
    progressBar_ = new QProgressBar(this);
    progressBar_->setAccessibleName(QStringLiteral("読み込みの進み具合"));
    progressBar_->setMaximumWidth(220);
    progressBar_->setTextVisible(false);
    // Stays hidden until busyChanged reports the loader at work.
    progressBar_->hide();
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("status"));
    statusBar()->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(progressBar_);
    statusBar()->addWidget(statusLabel_, 1);
    addReadingStop(this, loader_, statusLabel_);
}

// Top to bottom, left to right.
void TimesheetWindow::setFocusOrder()
{
    // The button row in screen order; the panel's, the tabs' and the staff page's lists follow it.
    QList<QWidget*> order{reloadButton_, excelButton_, csvButton_, printButton_, pdfButton_,
                          printScope_, correctButton_, correctionsSwitch_};
    order << panel_->focusOrder() << tabs_->focusOrder() << staffPage_->focusOrder();
    // Chains each widget to the next, so n widgets take n − 1 setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TimesheetWindow::connectParts()
{
    connect(panel_, &SourcePanel::changed, this, &TimesheetWindow::reload);
    // A new staff file is handed to staff_. Its changed signal then rereads, so the new list
    // reaches the loader through staff_.list().
    connect(panel_->staffSetting(), &StaffSetting::fileChanged, this,
            [this] { staff_.setFile(panel_->staffSetting()->file()); });
    connect(&staff_, &StaffSource::changed, this, &TimesheetWindow::reload);
    // A roster that cannot be read is only reported; no reading is started for it.
    connect(&staff_, &StaffSource::refused, this, [this](const QString& why) {
        statusBar()->showMessage(QStringLiteral("社員名簿を読めません: ") + why);
    });
    connect(&loader_, &SheetLoader::loaded, this, &TimesheetWindow::display);
    connect(tabs_, &SheetTabs::bookEmployeeChanged, this, &TimesheetWindow::updatePrintScope);
    // The bar runs from 0 to steps, so done 3 of steps 12 fills a quarter of it, with what read
    // beside it.
    connect(&loader_, &SheetLoader::progressed, this, [this](int done, int steps, const QString& what) {
        progressBar_->setRange(0, steps);
        progressBar_->setValue(done);
        statusLabel_->setText(what);
    });
    connect(&loader_, &SheetLoader::busyChanged, this, [this](bool busy) {
        progressBar_->setVisible(busy);
        updateActions();
    });
    // A clock wrote to a folder shown: the window follows by itself.
    connect(&loader_, &SheetLoader::changedOnDisk, this, &TimesheetWindow::reload);
    // A folder shown was renamed, deleted or put back: its figures are read
    // again rather than kept as if they were still there.
    connect(&presence_, &FolderPresence::missingChanged, this, &TimesheetWindow::showMissingFolders);
    connect(&presence_, &FolderPresence::moved, this, &TimesheetWindow::reload);
    // While the saver is busy, updateActions turns off Excel, CSV and PDF; printing does not go
    // through the saver and stays on.
    connect(saver_, &SheetSaver::started, this, [this](const QString& path) {
        updateActions();
        statusLabel_->setText(QStringLiteral("保存しています: %1").arg(path));
    });
    connect(saver_, &SheetSaver::saved, this, [this](const QString& path) {
        updateActions();
        statusLabel_->setText(QStringLiteral("保存しました: %1").arg(path));
        // The outcome is passed on as the window's own signals, after the status line is set.
        emit saved(path);
    });
    connect(saver_, &SheetSaver::failed, this, [this](const QString& message) {
        updateActions();
        statusLabel_->setText(QStringLiteral("保存できませんでした"));
        emit saveFailed(message);
    });
}

// The panel holds the folders and the period; these members only pass through to it.
std::vector<std::filesystem::path> TimesheetWindow::folders() const { return panel_->folders(); }

void TimesheetWindow::setFolders(const std::vector<std::filesystem::path>& folders)
{
    panel_->setFolders(folders);
}

void TimesheetWindow::addFolder(const std::filesystem::path& folder) { panel_->addFolder(folder); }

void TimesheetWindow::stepMonth(int months) { panel_->stepMonth(months); }

void TimesheetWindow::reload()
{
    // Skipped while the panel is checking its folders: the check ends with SourcePanel::changed,
    // which comes back here.
    if (panel_->checkingFolders())
        return;
    // With a period problem, its text is shown and nothing is read, so the last reading stays on
    // screen.
    if (const QString problem = panel_->periodProblem(); !problem.isEmpty()) {
        statusLabel_->setText(problem);
        return;
    }
    // The watcher follows the same list that is requested, which lets showMissingFolders match its
    // results to the panel.
    presence_.follow(panel_->folders());
    // Nothing is shown here: the result arrives later through loaded → display.
    loader_.request(panel_->folders(), panel_->range(), panel_->figureSettings(),
                    correctionsSwitch_->isChecked(), staff_.list());
}

void TimesheetWindow::showMissingFolders()
{
    if (!presence_.follows(panel_->folders()))
        return; // the list changed since: the next look marks it
    // Each folder is marked on the panel first; the status line changes only if at least one is
    // missing.
    panel_->markMissing(presence_.missing());
    const std::vector<bool>& missing = presence_.missing();
    // The first missing folder is named and all missing ones are counted. For missing = {false,
    // true, true}, folders()[1] is named with a count of 2, which picks the "フォルダ 2 個… ほか"
    // wording.
    const auto gone = std::find(missing.begin(), missing.end(), true);
    if (gone == missing.end())
        return;
    const std::size_t count = static_cast<std::size_t>(std::count(missing.begin(), missing.end(), true));
    const QString first = QString::fromStdString(
        presence_.folders()[static_cast<std::size_t>(gone - missing.begin())].string());
    statusLabel_->setText(
        (count == 1 ? QStringLiteral("フォルダが見つかりません: %1").arg(first)
                    : QStringLiteral("フォルダ %1 個が見つかりません: %2 ほか").arg(count).arg(first))
        + QStringLiteral("（名前を変えたか、消されました）"));
}

// The tabs are given the reading before showVerdict, which reads the tabs' findings and totals.
void TimesheetWindow::display(Reading reading)
{
    reading_ = std::move(reading);
    tabs_->display(reading_);
    staffPage_->setReading(reading_);
    showVerdict();
    updateActions();

    const rec::Timesheet* sheet = reading_->sheet ? &*reading_->sheet : nullptr;
    // With no sheet, the status line points to the check instead. With one, it shows the time, the
    // period (sheet->days when present, else range), the row count and the tabs' employee count.
    statusLabel_->setText(
        sheet ? QStringLiteral("%1 に読み込みました　期間 %2　明細 %3 行　社員 %4 人")
                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                         text(rec::periodText(sheet->days.value_or(sheet->range))))
                    .arg(sheet->rows.size())
                    .arg(tabs_->employees())
              : QStringLiteral("勤務表を作れませんでした（確認を見てください）"));
    // Run after every reading, so a folder that came back, or failed again, is reported again.
    showMissingFolders();
    showFailures();
    // Emitted last, once every view shows the new reading.
    emit shown();
}

void TimesheetWindow::showVerdict()
{
    // With no folders there is nothing to judge: a plain prompt, with no mark and no colour.
    if (panel_->folders().empty()) {
        const QString words = QStringLiteral("記録のフォルダを追加してください（Ctrl+O）");
        verdictMark_->clear();
        verdictLabel_->setText(words);
        verdictLabel_->setStyleSheet(QString());
        verdictLabel_->setAccessibleName(words);
        return;
    }
    const FindingRows& findings = tabs_->findings();
    QString words;
    bool sound = false;
    // Unreadable folders leave sound false, so the verdict shows the red ▲.
    if (findings.failedFolders() > 0) {
        words = QStringLiteral("問題あり（読めないフォルダ %1）　勤務表を作れません").arg(findings.failedFolders());
    } else {
        // Of the period shown: what touches its figures, then, apart, what
        // the folders hold outside it or beside them.
        const rec::PeriodFindings found =
            rec::periodFindings(*reading_, reading_->sheet ? reading_->sheet->range : rec::DateRange{});
        // found comes from periodFindings over the sheet's range, or over a default DateRange when
        // no sheet was made.
        words = text(rec::periodVerdictText(found));
        if (const std::string apart = rec::apartText(found); !apart.empty())
            words += QStringLiteral("　／　") + text(apart);
        // Sound only when nothing found touches the figures; what lies apart never changes the
        // colour.
        sound = !found.touchesFigures();
    }
    // The limits are about people, not the files: said beside the verdict,
    // they leave its colour alone.
    if (const int people = tabs_->totals().crossingPeople(); people > 0)
        words += QStringLiteral("　▲ 36協定の上限超過 %1 人").arg(people);
    // The words say it; the colour and mark only repeat it.
    const QString style = QStringLiteral("color: %1;").arg((sound ? soundColour : problemColour).name());
    verdictMark_->setText(sound ? QStringLiteral("●") : QStringLiteral("▲"));
    verdictMark_->setStyleSheet(style);
    verdictLabel_->setText(words);
    verdictLabel_->setStyleSheet(style);
    verdictLabel_->setAccessibleName(words);
    // The check tab gets a true mark only when the verdict is sound and every count in the tabs'
    // findings is sound as well.
    tabs_->markCheck(sound && findings.counts().sound());
}

void TimesheetWindow::showFailures()
{
    // Each folder's error becomes one line, in folder order.
    QStringList errors;
    for (const rec::FolderReading& folder : reading_->folders)
        if (!folder.error.empty())
            errors << text(folder.error);
    const QString failures = errors.join(QLatin1Char('\n'));
    // Said once: a reload after a clock's write must not pile up boxes.
    if (failures == lastFailures_)
        return;
    lastFailures_ = failures;
    // lastFailures_ is set even when failures is empty. So if a failure clears and later returns,
    // it is shown again, while the same failure on consecutive readings is not.
    if (!failures.isEmpty())
        showFailureList(this, QStringLiteral("記録を読めません"),
                        QStringLiteral("次の理由で勤務表を作れません。記録ファイルには何も書き込んでいません。"),
                        errors);
}

void TimesheetWindow::showBookOf(const QString& number) { tabs_->showBookOf(number); }

void TimesheetWindow::correct()
{
    // The target comes from the row chosen in 明細 or 出勤簿; with none chosen, only a hint is shown.
    std::optional<CorrectionTarget> target = tabs_->correctionTarget();
    if (!target) {
        statusLabel_->setText(QStringLiteral("修正する行を明細か出勤簿で選んでください"));
        return;
    }
    CorrectionDialog dialog(std::move(*target), this);
    // Runs modally. Only an accepted dialog rereads, so the written correction shows in the
    // figures.
    if (dialog.exec() == QDialog::Accepted) {
        statusLabel_->setText(QStringLiteral("修正を書き込みました。読み直しています"));
        reload();
    }
}

void TimesheetWindow::updateActions()
{
    // A sheet counts only with at least one folder behind it; printing and PDF also need at least
    // one row.
    const bool sheet = reading_ && reading_->sheet && !reading_->folders.empty();
    const bool employees = sheet && !reading_->sheet->rows.empty();
    const bool saving = saver_->busy();
    excelAction_->setEnabled(sheet && !saving);
    csvAction_->setEnabled(sheet && !saving);
    // Printing only opens a preview, so a save in progress does not block it.
    printAction_->setEnabled(employees);
    pdfAction_->setEnabled(employees && !saving);
    // The buttons mirror their actions, because a click works only through the action.
    excelButton_->setEnabled(excelAction_->isEnabled());
    csvButton_->setEnabled(csvAction_->isEnabled());
    printButton_->setEnabled(printAction_->isEnabled());
    pdfButton_->setEnabled(pdfAction_->isEnabled());
    // Corrections are made to the stamps as corrected so far.
    correctAction_->setEnabled(sheet && correctionsSwitch_->isChecked());
    correctButton_->setEnabled(correctAction_->isEnabled());
}

// Each save takes the current reading and the panel's period name; the result arrives through the
// saver's started, saved and failed signals.
void TimesheetWindow::saveExcel() { saver_->saveExcel(reading_, panel_->periodName()); }

void TimesheetWindow::saveCsv() { saver_->saveCsv(reading_, panel_->periodName()); }

// PDF takes the same choice of employee as printing does.
void TimesheetWindow::savePdf() { saver_->savePdf(reading_, panel_->periodName(), printedEmployee()); }

void TimesheetWindow::print()
{
    // The book on screen is also passed, beside the employee chosen for printing.
    previewBooks(this, reading_, panel_->periodName(), printedEmployee(), tabs_->bookEmployee());
}

std::optional<std::uint32_t> TimesheetWindow::printedEmployee() const
{
    // If the one-employee choice is set but no book is shown, this gives nullopt, and everyone's
    // books are taken.
    return printScope_->currentIndex() == 1 ? tabs_->bookEmployee() : std::nullopt;
}

// The second choice names the employee it prints.
void TimesheetWindow::updatePrintScope()
{
    const std::optional<std::uint32_t> number = tabs_->bookEmployee();
    // The employee is named only when a book is shown and a sheet exists to look the number up in.
    const bool some = number && reading_ && reading_->sheet;
    printScope_->setItemText(
        1, some ? QStringLiteral("対象: 社員 %1 だけ").arg(text(reading_->sheet->numbers.text(*number)))
                : QStringLiteral("対象: 表示中の社員だけ"));
}

} // namespace stampora::records_ui
