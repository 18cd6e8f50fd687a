// The records window on real folders in a temporary directory, offscreen:
// its tables against what stampora-records writes for the same folders,
// period and settings; the filter, the 出勤簿, a superseded reading, saving
// (refusals included) and a clock appending while it is open.
#include "records_cli/commands.h"
#include "records/front/finding_words.h"
#include "bench/generated_records.h"
#include "core/record_journal.h"
#include "tests/records_ui/window_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_workplace.h"
#include "records_ui/timesheet_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <sstream>

using namespace stampora::records_ui;

namespace fs = std::filesystem;
namespace rec = stampora::records;
using stampora::testing::readBytes;

namespace {

// The CSV that stampora-records timesheet writes to standard output, split
// into rows of fields (the fixtures hold no quoted field), header left out.
QList<QStringList> commandLineRows(std::vector<std::string> args)
{
    rec::TimesheetRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--month")
            request.month = args[++i];
        else if (a == "--from")
            request.from = args[++i];
        else if (a == "--to")
            request.to = args[++i];
        else if (a == "--holiday")
            request.holiday = args[++i];
        else if (a == "--week-start")
            request.weekStart = args[++i];
        else if (a == "--weekly-hours")
            request.weeklyHours = args[++i];
        else
            request.folders.emplace_back(a);
    }
    request.output = "-";
    std::ostringstream out;
    std::ostringstream err;
    const int status = rec::runTimesheet(request, out, err);
    if (status == rec::exitError)
        qWarning("stampora-records: %s", err.str().c_str());
    QList<QStringList> rows;
    const QStringList lines = QString::fromStdString(out.str()).split(QStringLiteral("\r\n"),
                                                                       Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << lines[i].split(u',');
    return rows;
}

QList<QStringList> shownRows(const QAbstractItemModel& model)
{
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

QMessageBox* openMessageBox(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// A control of the window, found by the object name the window gives it.
template <typename T>
T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// 明細's rows before the filter by employee number.
const QAbstractItemModel& detailRows(const QObject& window)
{
    const auto* filter = qobject_cast<const QSortFilterProxyModel*>(part<QTableView>(window, "明細")->model());
    return *filter->sourceModel();
}

} // namespace

class TimesheetWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<stampora::testing::TempDir> dir_;
    fs::path clock_;

    // A window on `folders` for November 2026, shown once its first reading is in.
    std::unique_ptr<TimesheetWindow> open(std::vector<fs::path> folders,
                                          std::optional<QDate> month = QDate(2026, 11, 1))
    {
        StartOptions options;
        options.folders = std::move(folders);
        options.month = month;
        auto window = std::make_unique<TimesheetWindow>(options);
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        window->setAskPath([](const QString&, const QString&, const QStringList&, QString*) {
            return QString(); // a test that saves answers for itself
        });
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        if (shown.isEmpty() && !shown.wait(20000))
            qWarning("the first reading was not shown");
        return window;
    }

    static bool waitShown(TimesheetWindow& window, int timeout = 20000)
    {
        QSignalSpy shown(&window, &TimesheetWindow::shown);
        return shown.wait(timeout);
    }

    // Answers the next save dialog with `path` (and the filter, for CSV).
    static void answer(TimesheetWindow& window, const fs::path& path, const QString& filter = {})
    {
        window.setAskPath([path, filter](const QString&, const QString&, const QStringList& filters,
                                         QString* chosen) {
            if (chosen != nullptr)
                *chosen = filter.isEmpty() ? filters.front() : filter;
            return QString::fromStdString(path.string());
        });
    }

private slots:
    void initTestCase() { stampora::testing::keepSettingsApart(); }

    void init()
    {
        QSettings().clear();
        dir_ = std::make_unique<stampora::testing::TempDir>();
        clock_ = *dir_ / "clock";
        fs::create_directory(clock_);
        stampora::testing::writeSampleMonth(clock_, 2026, 11, true);
    }

    void cleanup() { dir_.reset(); }

    void detailRowsAreTheCommandLinesCsv_data()
    {
        QTest::addColumn<QString>("period");      // "month" or "range"
        QTest::addColumn<int>("weekStart");       // index in the box: 0 日 .. 6 土
        QTest::addColumn<int>("holiday");         // 0 日 .. 6 土, 7 なし
        QTest::addColumn<int>("hours");           // index: 0 40, 1 44
        QTest::addColumn<QStringList>("options"); // the same for stampora-records
        QTest::newRow("month, defaults") << "month" << 0 << 0 << 0 << QStringList{"--month", "2026-11"};
        QTest::newRow("month, Monday weeks, Saturday off, 44 h")
            << "month" << 1 << 6 << 1
            << QStringList{"--month", "2026-11", "--week-start", "月", "--holiday", "土",
                           "--weekly-hours", "44"};
        QTest::newRow("range, no legal day off")
            << "range" << 0 << 7 << 0
            << QStringList{"--from", "2026-11-09", "--to", "2026-11-20", "--holiday", "none"};
    }

    void detailRowsAreTheCommandLinesCsv()
    {
        QFETCH(QString, period);
        QFETCH(int, weekStart);
        QFETCH(int, holiday);
        QFETCH(int, hours);
        QFETCH(QStringList, options);
        // A second clock: stamps of its own, besides many like the first's
        // (a copy of the first folder would be refused).
        const fs::path other = *dir_ / "other";
        fs::create_directory(other);
        std::vector<std::string> lines = stampora::testing::sampleMonth(2026, 11);
        lines.pop_back();
        lines.push_back(stampora::testing::line("9001", "2026/11/05 09:00", "出勤"));
        stampora::testing::writeAll(other, lines);

        auto window = open({clock_, other});
        if (period == QLatin1String("range")) {
            part<QRadioButton>(*window, "rangeChoice")->setChecked(true);
            part<QDateEdit>(*window, "from")->setDate(QDate(2026, 11, 9));
            part<QDateEdit>(*window, "to")->setDate(QDate(2026, 11, 20));
        }
        part<QComboBox>(*window, "weekStart")->setCurrentIndex(weekStart);
        part<QComboBox>(*window, "legalHoliday")->setCurrentIndex(holiday);
        part<QComboBox>(*window, "weeklyHours")->setCurrentIndex(hours);
        QTRY_VERIFY_WITH_TIMEOUT(!window->loader().busy(), 20000);

        std::vector<std::string> args{clock_.string(), other.string()};
        for (const QString& option : options)
            args.push_back(option.toStdString());
        const QList<QStringList> expected = commandLineRows(args);
        QVERIFY(expected.size() > 10);
        // The window marks a 注意 for the eye (✖ 要修正：, △); the words are the CSV's.
        QList<QStringList> shown = shownRows(*part<QTableView>(*window, "明細")->model());
        for (QStringList& row : shown)
            row.last().remove(QRegularExpression(QStringLiteral("^(✖ 要修正：|△ )")));
        QCOMPARE(shown, expected);
        // The headers too: the CSV's first line.
        QStringList headers;
        for (int c = 0; c < detailRows(*window).columnCount(); ++c)
            headers << detailRows(*window).headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers.join(u','), QStringLiteral("社員番号,氏名,日付,出勤,退勤,外出回数,外出時間,勤務時間,時間外,深夜,休日,注意"));
    }

    void filterShowsOneEmployeeWhole_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("only");   // the number every row must have; empty: all rows
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << "" << "" << 81;
        QTest::newRow("12") << "12" << "12" << 20;
        QTest::newRow("spaces around") << " 305 " << "305" << 20;
        QTest::newRow("leading zeros left out") << "7" << "0007" << 21;
        QTest::newRow("leading zeros added") << "0012" << "12" << 20;
        QTest::newRow("full-width digits") << "３０５" << "305" << 20;
        QTest::newRow("part of a number matches nothing") << "1" << "" << 0;
    }

    void filterShowsOneEmployeeWhole()
    {
        QFETCH(QString, typed);
        QFETCH(QString, only);
        QFETCH(int, rows);
        auto window = open({clock_});
        QLineEdit* filter = part<QLineEdit>(*window, "numberFilter");
        filter->setFocus();
        // Full-width digits come from an input method, committed whole.
        if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(filter, typed);
        else
            filter->insert(typed);
        const QAbstractItemModel* shown = part<QTableView>(*window, "明細")->model();
        QCOMPARE(shown->rowCount(), rows);
        for (int r = 0; r < shown->rowCount() && !only.isEmpty(); ++r)
            QCOMPARE(shown->index(r, 0).data().toString(), only);
        const QString count = part<QLabel>(*window, "detailCount")->text();
        QVERIFY2(count.startsWith(rows > 0 ? QString::number(rows) : QStringLiteral("該当なし")),
                 qPrintable(count));
    }

    void bookListsEveryDayOfThePeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("November") << QDate(2026, 11, 1) << QDate(2026, 11, 30);
        QTest::newRow("across the month's end") << QDate(2026, 11, 25) << QDate(2026, 12, 5);
    }

    void bookListsEveryDayOfThePeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        auto window = open({clock_});
        if (from.day() != 1 || to != from.addMonths(1).addDays(-1)) {
            part<QRadioButton>(*window, "rangeChoice")->setChecked(true);
            part<QDateEdit>(*window, "from")->setDate(from);
            part<QDateEdit>(*window, "to")->setDate(to);
            QTRY_VERIFY(!window->loader().busy());
        }
        window->showBookOf(QStringLiteral("12"));
        QCOMPARE(part<QTabWidget>(*window, "sheets")->currentWidget(),
                 part<QTableView>(*window, "出勤簿")->parentWidget());
        const QList<QStringList> lines = shownRows(*part<QTableView>(*window, "出勤簿")->model());
        QStringList days;
        for (const QStringList& line : lines)
            if (days.isEmpty() || days.back() != line[0])
                days << line[0];
        QStringList expected;
        for (QDate d = from; d <= to; d = d.addDays(1))
            expected << d.toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(days, expected);
        // The weekday beside each date, and 12's forgotten clock-out on the 10th.
        for (const QStringList& line : lines) {
            const QDate d = QDate::fromString(line[0], QStringLiteral("yyyy/MM/dd"));
            QCOMPARE(line[1], QStringList({"日", "月", "火", "水", "木", "金", "土"})[d.dayOfWeek() % 7]);
            if (d == QDate(2026, 11, 10))
                QVERIFY2(line[10].contains(QStringLiteral("退勤なし")), qPrintable(line.join(u',')));
        }
        QVERIFY(part<QLabel>(*window, "bookTitle")->text().contains(QStringLiteral("社員番号 12")));
    }

    // A reading of a big folder, replaced before it ends by one of a small
    // folder: only the small one's result is ever shown, though the big
    // one would finish last.
    void supersededReadingIsNeverShown()
    {
        const fs::path big = *dir_ / "big";
        fs::create_directory(big);
        const std::string bytes = stampora::bench::generateLines(300000);
        stampora::testing::writeCopies(big, {bytes, bytes, bytes});

        auto window = open({clock_});
        QList<int> rowsShown;
        connect(window.get(), &TimesheetWindow::shown, this,
                [&] { rowsShown << detailRows(*window).rowCount(); });
        part<QRadioButton>(*window, "monthChoice")->setChecked(false);
        part<QRadioButton>(*window, "rangeChoice")->setChecked(true); // every day: the big folder's years
        part<QDateEdit>(*window, "from")->setDate(QDate(2003, 1, 1));
        part<QDateEdit>(*window, "to")->setDate(QDate(2026, 11, 30));
        window->setFolders({big});
        QVERIFY(window->loader().busy());
        window->setFolders({clock_});
        QTRY_VERIFY_WITH_TIMEOUT(!window->loader().busy(), 30000);
        // Time for a stray result of the big folder to arrive, were it not dropped.
        QTest::qWait(3000);
        QCOMPARE(rowsShown, QList<int>{81});
        QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
    }

    void saveOverARecordFileIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");      // a link to a record file
        QTest::addColumn<QString>("target");
        QTest::newRow("workbook") << "excel" << "t.xlsx" << "stampora.dat";
        QTest::newRow("CSV") << "csv" << "t.csv" << "stampora.bak";
        QTest::newRow("PDF") << "pdf" << "t.pdf" << "stampora.bak1";
    }

    void saveOverARecordFileIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QString, target);
        auto window = open({clock_});
        const fs::path link = *dir_ / name.toStdString();
        fs::create_symlink(clock_ / target.toStdString(), link);
        const std::string before = readBytes(clock_ / target.toStdString());
        answer(*window, link);
        QSignalSpy failed(window.get(), &TimesheetWindow::saveFailed);
        if (action == QLatin1String("excel"))
            part<QPushButton>(*window, "excel")->click();
        else if (action == QLatin1String("csv"))
            part<QPushButton>(*window, "csv")->click();
        else
            part<QPushButton>(*window, "pdf")->click();
        QVERIFY(failed.wait(10000));
        const QString message = failed.front().front().toString();
        QVERIFY2(message.startsWith(QString::fromStdString(link.string())), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("記録ファイル")), qPrintable(message));
        QMessageBox* box = openMessageBox(window.get());
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), message);
        QCOMPARE(readBytes(clock_ / target.toStdString()), before);
        QCOMPARE(std::distance(fs::directory_iterator(clock_), fs::directory_iterator()), 3);
        box->accept();
        QVERIFY(window->isVisible());
    }

    // The workbook and the CSV are what stampora-records writes for the
    // same folders, period and settings.
    void savesAsTheCommandLineDoes()
    {
        auto window = open({clock_});
        const fs::path mine = *dir_ / "window.xlsx";
        const fs::path theirs = *dir_ / "cli.xlsx";
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        answer(*window, mine);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(saved.wait(10000));
        rec::TimesheetRequest request{{clock_}, "2026-11", "", "", theirs.string(), "", "", "", "", ""};
        std::ostringstream out;
        std::ostringstream err;
        QCOMPARE(rec::runTimesheet(request, out, err), rec::exitFound);
        const auto dump = [](const fs::path& book) {
            const stampora::testing::ProgramResult r =
                stampora::testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
            if (r.status != 0)
                qWarning("%s", r.err.c_str());
            return r.out;
        };
        const std::string windowBook = dump(mine);
        QVERIFY(windowBook.find("明細\tA2\ttext 0007") != std::string::npos);
        QCOMPARE(windowBook, dump(theirs));

        // CSV in code page 932, chosen by its filter: byte for byte.
        const fs::path csv = *dir_ / "window.csv";
        answer(*window, csv, QStringLiteral("CSV Shift_JIS コードページ 932 (*.csv)"));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(saved.wait(10000));
        request.output = (*dir_ / "cli.csv").string();
        request.encoding = "cp932";
        rec::runTimesheet(request, out, err);
        QCOMPARE(readBytes(csv), readBytes(*dir_ / "cli.csv"));
        QVERIFY(readBytes(csv).starts_with("\x8e\xd0\x88\xf5")); // 社員 in code page 932
    }

    void pdfHasOnePagePerEmployee()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo is missing (package poppler-utils; scripts/setup installs it)");
        auto window = open({clock_});
        const fs::path pdf = *dir_ / "books.pdf";
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        answer(*window, pdf);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(saved.wait(20000));
        const stampora::testing::ProgramResult info = stampora::testing::runProgram({"pdfinfo", pdf.string()});
        QVERIFY2(info.out.find("Pages:           4\n") != std::string::npos, info.out.c_str());
        QVERIFY2(info.out.find("A4") != std::string::npos, info.out.c_str());
        const stampora::testing::ProgramResult text =
            stampora::testing::runProgram({"pdftotext", "-layout", pdf.string(), "-"});
        // Each page one employee's, in 集計's order, with every day.
        const QStringList pages = QString::fromStdString(text.out).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 4);
        const QStringList numbers{"0007", "12", "305", "4120"};
        for (int p = 0; p < 4; ++p) {
            QVERIFY2(pages[p].contains(QRegularExpression(QStringLiteral("社員番号\\s+") + numbers[p] + u'\n')),
                     qPrintable(pages[p]));
            QVERIFY(pages[p].contains(QStringLiteral("2026/11/01")));
            QVERIFY(pages[p].contains(QStringLiteral("2026/11/30")));
            QVERIFY(pages[p].contains(QStringLiteral("確認印")));
        }
    }

    // 印刷 opens a preview of the same pages: one employee to an A4 page.
    void printShowsAPreviewOfTheBooks()
    {
        auto window = open({clock_});
        int pages = -1;
        QPageSize::PageSizeId size = QPageSize::Custom;
        QTimer::singleShot(0, this, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (preview == nullptr)
                return;
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            widget->updatePreview();
            pages = widget->pageCount();
            size = preview->printer()->pageLayout().pageSize().id();
            preview->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pages, 4);
        QCOMPARE(size, QPageSize::A4);
    }

    // A folder that cannot be read: a box names the file and the reason,
    // nothing else is shown as if it were the timesheet, and once the
    // folder is right again the window shows it without a restart.
    void readFailureIsShownAndTheWindowGoesOn()
    {
        fs::remove(clock_ / "stampora.bak");
        fs::create_directory(clock_ / "stampora.bak");
        auto window = open({clock_});
        QMessageBox* box = openMessageBox(window.get());
        QVERIFY(box != nullptr);
        const QString reason = QString::fromStdString((clock_ / "stampora.bak").string())
            + QStringLiteral(": ファイルではなくフォルダです");
        QVERIFY2(box->text().contains(reason), qPrintable(box->text()));
        QCOMPARE(detailRows(*window).rowCount(), 0);
        QVERIFY(!part<QPushButton>(*window, "excel")->isEnabled());
        QVERIFY(part<QLabel>(*window, "verdict")->text().startsWith(QStringLiteral("問題あり")));
        QVERIFY(shownRows(*part<QTableView>(*window, "確認")->model()).contains(
            QStringList({QString::fromStdString(clock_.string()), "", "", "読めません",
                         QString::fromUtf8(rec::readErrorAdvice.data(), rec::readErrorAdvice.size()), reason, ""})));
        box->accept();

        fs::remove(clock_ / "stampora.bak");
        stampora::testing::writeBytes(clock_ / "stampora.bak", readBytes(clock_ / "stampora.bak1"));
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(waitShown(*window));
        QCOMPARE(detailRows(*window).rowCount(), 81);
        QVERIFY(part<QPushButton>(*window, "excel")->isEnabled());
        QCOMPARE(openMessageBox(window.get()), nullptr);
    }

    // A folder of nothing but bad lines: 確認 lists the first of each copy's
    // and one row for the rest, with their count and where they stand, and
    // the window is filled without a long pause of its event loop (a
    // generous bound; the figure is the benchmark's).
    void manyBadLinesAreCountedWithoutStoppingTheWindow()
    {
        const fs::path bad = *dir_ / "bad";
        fs::create_directory(bad);
        std::string bytes;
        for (int n = 0; n < 100000; ++n)
            bytes += "\r\n";
        stampora::testing::writeCopies(bad, {bytes, bytes, bytes});
        auto window = open({clock_});
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(10);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (last >= 0)
                longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        probe.start();
        window->setFolders({bad});
        QVERIFY(waitShown(*window));
        QTest::qWait(100);
        probe.stop();
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));

        const QList<QStringList> rows = shownRows(*part<QTableView>(*window, "確認")->model());
        QCOMPARE(rows.size(), 3 + 3 * 1001 + 1);
        QCOMPARE(rows[3 + 1000].mid(1, 3), QStringList({"stampora.dat", "1001", "ほかの読めない行"}));
        QCOMPARE(rows[3 + 1000][5],
                 QStringLiteral("ほかに 99000 行（1001〜100000行目のあいだ。はじめの 1000 行だけを示しています）"));
        QCOMPARE(rows.back()[5],
                 QStringLiteral("ないファイル 0、読めない行 300000、途中で切れた行 0、控えの食い違い 0"));
    }

    // A period of millennia, as remembered settings may hold, is not read:
    // the status line says why, and the window's thread spends nothing on it.
    void aPeriodOfMillenniaIsRefusedWithAMessage()
    {
        auto window = open({clock_});
        part<QRadioButton>(*window, "rangeChoice")->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(!window->loader().busy(), 20000);
        part<QDateEdit>(*window, "from")->setDate(QDate(1, 1, 1));
        part<QDateEdit>(*window, "to")->setDate(QDate(9999, 12, 31));
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(!window->loader().busy());
        QCOMPARE(part<QLabel>(*window, "status")->text(),
                 QStringLiteral("期間が長すぎます。100 年までにしてください"));
        part<QDateEdit>(*window, "from")->setDate(QDate(1927, 1, 1));
        part<QDateEdit>(*window, "to")->setDate(QDate(2026, 11, 30));
        QTRY_VERIFY_WITH_TIMEOUT(!window->loader().busy(), 20000);
        QCOMPARE(detailRows(*window).rowCount(), 81);
    }

    void checkListsEachFindingWithFileAndLine()
    {
        auto window = open({clock_});
        const QList<QStringList> rows = shownRows(*part<QTableView>(*window, "確認")->model());
        const QString folder = QString::fromStdString(clock_.string());
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0], QStringList({folder, "stampora.dat", "", "行数", "", "280行、空の記録0件", ""}));
        QCOMPARE(rows[1][5], QStringLiteral("279行、空の記録0件"));
        // In plain words, with what it means for pay and what to do first.
        QCOMPARE(rows[3].mid(1, 3), QStringList({"stampora.dat", "281", "途中で切れた行"}));
        QVERIFY(rows[3][4].startsWith(QStringLiteral("停電などで")));
        QCOMPARE(rows[3][5], QStringLiteral("最後の行が書き込みの途中で切れています"));
        QCOMPARE(rows[4].mid(1, 3), QStringList({"stampora.dat", "10", "控えの食い違い"}));
        QVERIFY(rows[4][4].contains(QStringLiteral("1 回だけ数えて")));
        QCOMPARE(rows[4][5], QStringLiteral("stampora.dat 10行目 / stampora.bak なし / stampora.bak1 10行目"));
        QCOMPARE(rows[5][3], QStringLiteral("結果"));
        QCOMPARE(rows[5][5], QStringLiteral("ないファイル 0、読めない行 0、途中で切れた行 1、控えの食い違い 1"));
        QCOMPARE(rows[6][3], QStringLiteral("要修正の行"));
        // 305's 2 h and more of overtime a day cross 45 h in the month.
        QCOMPARE(part<QLabel>(*window, "verdict")->text(),
                 QStringLiteral("この期間の数字に関わるもの: 要修正の行 %1、読めない行 1、"
                                "控えの食い違い 1（1 回だけ数えています）　対処は確認を見てください"
                                "　▲ 36協定の上限超過 1 人").arg(rows[6][5].section(u' ', 1, 1)));
        QCOMPARE(part<QLabel>(*window, "verdictMark")->text(), QStringLiteral("▲"));

        const fs::path sound = *dir_ / "sound";
        fs::create_directory(sound);
        stampora::testing::writeSampleMonth(sound, 2026, 11, false);
        window->setFolders({sound});
        QVERIFY(waitShown(*window));
        // Sound files: what is left is the rows whose stamps are missing.
        QCOMPARE(part<QLabel>(*window, "verdict")->text(),
                 QStringLiteral("この期間の数字に関わるもの: 要修正の行 %1　対処は確認を見てください"
                                "　▲ 36協定の上限超過 1 人").arg(rows[6][5].section(u' ', 1, 1)));
    }

    // A clock appends through its own journal; the window shows the new
    // row without being asked.
    // The 社員名簿: named in the left column, shown in its tab and edited
    // there; the sheets follow a saved edit and a write from outside, and a
    // list with a problem leaves the last good one in use.
    void staffListEditedInItsTabAndTheSheetsFollow()
    {
        const fs::path staff = *dir_ / "staff.csv";
        stampora::testing::writeBytes(staff, "社員番号,氏名,フリガナ,所属\r\n"
                                             "0007,山田 太郎,ヤマダ タロウ,本店\r\n"
                                             "12,佐藤 花子,サトウ ハナコ,本店\r\n"
                                             "40,高橋 次郎,タカハシ ジロウ,\r\n");
        auto window = open({clock_});
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("staffFile"));
        QVERIFY(field != nullptr);
        QCOMPARE(field->accessibleName(), QStringLiteral("社員名簿"));
        QCOMPARE(part<QPushButton>(*window, "chooseStaff")->text(), QStringLiteral("社員名簿…"));
        field->setText(QString::fromStdString(staff.string()));
        emit field->editingFinished();
        QVERIFY(waitShown(*window));

        const auto nameOf = [&](const QAbstractItemModel& model, const QString& number) {
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.index(r, 0).data().toString() == number)
                    return model.index(r, 1).data().toString();
            return QStringLiteral("(none)");
        };
        QCOMPARE(nameOf(detailRows(*window), "0007"), QStringLiteral("山田 太郎"));
        QCOMPARE(nameOf(detailRows(*window), "305"), QString());
        // 40 never stamped: a 集計 row of zeros and a 出勤簿 in the chooser.
        const QAbstractItemModel& totals = *part<QTableView>(*window, "集計")->model();
        QCOMPARE(nameOf(totals, "40"), QStringLiteral("高橋 次郎"));
        const QAbstractItemModel& employees = *part<QTableView>(*window, "社員")->model();
        QStringList chooser;
        for (int r = 0; r < employees.rowCount(); ++r)
            chooser << employees.index(r, 0).data().toString();
        QCOMPARE(chooser, QStringList({"0007 山田 太郎", "12 佐藤 花子", "40 高橋 次郎", "305", "4120"}));
        // The filter finds a part of a name or of a フリガナ.
        QLineEdit* filter = part<QLineEdit>(*window, "numberFilter");
        for (const QString& typed : {QStringLiteral("ヤマダ"), QStringLiteral("太郎")}) {
            filter->setText(typed);
            const QAbstractItemModel* shown = part<QTableView>(*window, "明細")->model();
            QVERIFY(shown->rowCount() > 0);
            for (int r = 0; r < shown->rowCount(); ++r)
                QCOMPARE(shown->index(r, 0).data().toString(), QStringLiteral("0007"));
        }
        filter->clear();

        // The tab: the list's header in its order, a name changed and saved.
        auto* tabs = part<QTabWidget>(*window, "sheets");
        QTableView* table = part<QTableView>(*window, "社員名簿");
        QCOMPARE(table->accessibleName(), QStringLiteral("社員名簿"));
        QCOMPARE(tabs->tabText(tabs->indexOf(table->parentWidget())), QStringLiteral("社員名簿"));
        QStringList header;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            header << table->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(header, QStringList({"社員番号", "氏名", "フリガナ", "所属"}));
        QVERIFY(table->model()->setData(table->model()->index(0, 1), QStringLiteral("山田 一郎")));
        part<QPushButton>(*window, "saveStaff")->click();
        QVERIFY(waitShown(*window));
        QCOMPARE(nameOf(detailRows(*window), "0007"), QStringLiteral("山田 一郎"));
        QVERIFY(readBytes(staff).find("0007,山田 一郎,ヤマダ タロウ,本店\r\n") != std::string::npos);

        // Saved from a spreadsheet: read again by itself.
        stampora::testing::writeBytes(staff, "社員番号,氏名\n0007,山田 花子\n12,佐藤 花子\n");
        QVERIFY(waitShown(*window));
        QCOMPARE(nameOf(detailRows(*window), "0007"), QStringLiteral("山田 花子"));
        // A list with a problem: the file and the line said, the names kept.
        stampora::testing::writeBytes(staff, "社員番号,氏名\n0007,山田 花子\n0007,佐藤 花子\n");
        QTRY_VERIFY(part<QLabel>(*window, "staffMessage")->text().contains(QStringLiteral("の 3 行目")));
        QCOMPARE(nameOf(detailRows(*window), "0007"), QStringLiteral("山田 花子"));
    }

    void followsAClockAppending()
    {
        auto window = open({clock_}, QDate::currentDate());
        const int before = detailRows(*window).rowCount();
        const QDateTime now = QDateTime::currentDateTime();
        stampora::RecordJournal journal(clock_);
        journal.append({"9999", now.toString(QStringLiteral("yyyy/MM/dd HH:mm")).toStdString(), "出勤"});
        QVERIFY(waitShown(*window, 10000));
        QCOMPARE(detailRows(*window).rowCount(), before + 1);
        part<QLineEdit>(*window, "numberFilter")->setText(QStringLiteral("9999"));
        QCOMPARE(part<QTableView>(*window, "明細")->model()->rowCount(), 1);
        QCOMPARE(part<QTableView>(*window, "明細")->model()->index(0, 3).data().toString(),
                 now.toString(QStringLiteral("HH:mm")));
    }

    void shortcutsReachTheirActions_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("caption");  // of the save dialog asked for
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "Excel に保存";
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << "CSV に保存";
        QTest::newRow("Ctrl+Shift+P") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << "PDF に保存";
    }

    void shortcutsReachTheirActions()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, caption);
        auto window = open({clock_});
        QString asked;
        window->setAskPath([&](const QString& c, const QString&, const QStringList&, QString*) {
            asked = c;
            return QString();
        });
        part<QTableView>(*window, "明細")->setFocus();
        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(asked, caption);
        for (const char* name : {"excel", "csv", "print", "pdf", "reload"}) {
            const QPushButton* button = part<QPushButton>(*window, name);
            QVERIFY2(button->toolTip().contains(u'（'), qPrintable(button->text()));
        }

        // F5 reads again; Alt+Left steps to the month before.
        const int requests = window->loader().requests();
        QTest::keyClick(window.get(), Qt::Key_F5);
        QCOMPARE(window->loader().requests(), requests + 1);
        QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(part<QDateEdit>(*window, "month")->date(), QDate(2026, 10, 1));
        QVERIFY(waitShown(*window));
        QCOMPARE(detailRows(*window).rowCount(), 0);
    }

    void accessibleNamesAndCells()
    {
        auto window = open({clock_});
        const QList<std::pair<QWidget*, QString>> named{
            {part<QTableView>(*window, "明細"), "明細"},
            {part<QTableView>(*window, "集計"), "集計"},
            {part<QTableView>(*window, "出勤簿"), "出勤簿"},
            {part<QTableView>(*window, "確認"), "確認"},
            {part<QPushButton>(*window, "excel"), "Excel に保存"},
            {part<QPushButton>(*window, "csv"), "CSV に保存"},
            {part<QPushButton>(*window, "print"), "印刷"},
            {part<QPushButton>(*window, "pdf"), "PDF に保存"},
            {part<QPushButton>(*window, "reload"), "再読み込み"}};
        for (const auto& [widget, name] : named) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face != nullptr);
            QCOMPARE(face->text(QAccessible::Name), name);
        }
        // Every control that takes focus has a name a screen reader can say.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || qobject_cast<QTableView*>(w->parentWidget())
                || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            if (face == nullptr || face->role() == QAccessible::ScrollBar)
                continue;
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
        }
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(part<QTableView>(*window, "明細"))->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 81);
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("0007"));
        QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("2026/11/02"));
    }

    // Pay months closing on the 20th: the month shows its days, 集計 has one
    // row per person for it, and the 上限 cell is marked by a sign as well
    // as a colour; the settings are remembered.
    void payMonthsAndTheLimitsOfTheAgreement()
    {
        auto window = open({clock_});
        const QAbstractItemModel& totals = *part<QTableView>(*window, "集計")->model();
        const int limitColumn = totals.columnCount() - 1;
        QCOMPARE(totals.headerData(limitColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("上限"));
        QCOMPARE(part<QLabel>(*window, "monthDays")->text(), QStringLiteral("2026/11/01〜2026/11/30"));
        QStringList marked;
        for (int r = 0; r < totals.rowCount(); ++r)
            if (!totals.index(r, limitColumn).data().toString().isEmpty()) {
                marked << totals.index(r, 0).data().toString() + u' '
                        + totals.index(r, limitColumn).data().toString();
                QVERIFY(totals.index(r, limitColumn).data(Qt::BackgroundRole).isValid());
            }
        QCOMPARE(marked, QStringList{QStringLiteral("305 ▲ 月45時間超")});

        // With a special clause a single month past 45 h is allowed.
        part<QCheckBox>(*window, "specialClause")->setChecked(true);
        QVERIFY(waitShown(*window));
        QVERIFY(!part<QLabel>(*window, "verdict")->text().contains(QStringLiteral("36協定")));

        part<QComboBox>(*window, "closingDay")->setCurrentIndex(19); // 20日
        QVERIFY(waitShown(*window));
        QCOMPARE(part<QLabel>(*window, "monthDays")->text(), QStringLiteral("2026/10/21〜2026/11/20"));
        for (int r = 0; r < totals.rowCount(); ++r)
            QCOMPARE(totals.index(r, 2).data().toString(), QStringLiteral("2026/11"));
        QCOMPARE(QSettings().value(QStringLiteral("figures/closingDay")).toInt(), 20);
        QCOMPARE(QSettings().value(QStringLiteral("figures/specialClause")).toBool(), true);
        for (const char* name : {"締め日", "協定の起算月", "特別条項あり"}) {
            bool found = false;
            for (QWidget* w : window->findChildren<QWidget*>())
                found = found || w->accessibleName() == QString::fromUtf8(name);
            QVERIFY2(found, name);
        }
    }

    // A remembered setting edited by hand to a value no choice holds opens
    // as the default, said on the status line, never as the box's first
    // choice (closingDay=31 once opened as 1日).
    void rememberedSettingOutOfRangeOpensAsTheDefault()
    {
        QSettings().setValue(QStringLiteral("figures/closingDay"), 31);
        QSettings().setValue(QStringLiteral("figures/weeklyHours"), QStringLiteral("forty"));
        auto window = open({clock_});
        QCOMPARE(part<QComboBox>(*window, "closingDay")->currentText(), QStringLiteral("末日"));
        QCOMPARE(part<QLabel>(*window, "monthDays")->text(), QStringLiteral("2026/11/01〜2026/11/30"));
        const QString note = window->statusBar()->currentMessage();
        QVERIFY2(note.contains(QStringLiteral("figures/closingDay=31")) && note.contains(QStringLiteral("末日")),
                 qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("figures/weeklyHours=forty")), qPrintable(note));
        QSettings().remove(QStringLiteral("figures/closingDay"));
        QSettings().remove(QStringLiteral("figures/weeklyHours"));
    }

    // Folders and a month from the command line are for that run; what the
    // user changes in the window is remembered.
    void commandLineWinsForTheRunOnly()
    {
        const fs::path remembered = *dir_ / "remembered";
        fs::create_directory(remembered);
        // Another clock's: a copy of the clock's folder could not join it.
        stampora::testing::writeSampleMonth(remembered, 2026, 10, false);
        QSettings().setValue(QStringLiteral("folders"),
                             QStringList{QString::fromStdString(remembered.string())});
        QSettings().setValue(QStringLiteral("figures/legalHoliday"), 6);
        {
            auto window = open({clock_});
            QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
            QCOMPARE(part<QComboBox>(*window, "legalHoliday")->currentData().toInt(), 6);
        }
        QCOMPARE(QSettings().value(QStringLiteral("folders")).toStringList(),
                 QStringList{QString::fromStdString(remembered.string())});
        {
            StartOptions none;
            TimesheetWindow window(none);
            QCOMPARE(window.folders(), std::vector<fs::path>{remembered});
            QCOMPARE(part<QDateEdit>(window, "month")->date(),
                     QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        }
        {
            // Closing on the 20th, the month running after the 20th is the next.
            QSettings().setValue(QStringLiteral("figures/closingDay"), 20);
            StartOptions none;
            TimesheetWindow window(none);
            const QDate today = QDate::currentDate();
            const QDate running = today.day() > 20 ? today.addMonths(1) : today;
            QCOMPARE(part<QDateEdit>(window, "month")->date(), QDate(running.year(), running.month(), 1));
            QSettings().remove(QStringLiteral("figures/closingDay"));
            window.addFolder(clock_);
            window.addFolder(clock_ / "."); // the same folder again is refused
            QTRY_VERIFY(openMessageBox(&window) != nullptr);
            QVERIFY(openMessageBox(&window)->text().contains(QStringLiteral("同じフォルダが 2 度")));
        }
        QCOMPARE(QSettings().value(QStringLiteral("folders")).toStringList(),
                 (QStringList{QString::fromStdString(remembered.string()),
                              QString::fromStdString(clock_.string())}));
    }

    // Each control gets at least the room its text asks for, inside the
    // window: run at scale 1 and, by a second test entry, at 2.
    void noControlIsClipped()
    {
        auto window = open({clock_});
        QTabWidget* tabs = part<QTabWidget>(*window, "sheets");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QTest::qWait(50);
            const QRect inside = window->rect();
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)
                      || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
                      || qobject_cast<QDateEdit*>(w)))
                    continue;
                if (qobject_cast<QLineEdit*>(w) && qobject_cast<QDateEdit*>(w->parentWidget()))
                    continue;
                const QString what = QStringLiteral("%1 \"%2\" %3x%4, wants %5x%6")
                                         .arg(QString::fromLatin1(w->metaObject()->className()),
                                              w->property("text").toString())
                                         .arg(w->width())
                                         .arg(w->height())
                                         .arg(w->minimumSizeHint().width())
                                         .arg(w->minimumSizeHint().height());
                const QLabel* label = qobject_cast<QLabel*>(w);
                if (!(label && label->wordWrap()))
                    QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(what));
                QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
                const QRect at(w->mapTo(window.get(), QPoint(0, 0)), w->size());
                QVERIFY2(inside.contains(at), qPrintable(what));
            }
        }
    }
};

QTEST_MAIN(TimesheetWindowTest)
#include "timesheet_window_test.moc"
