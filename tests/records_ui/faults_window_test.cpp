// What the records window says is wrong, on a real folder, offscreen: the
// line on top speaks of the period shown (a line torn by a power cut after
// November leaves November's figures alone), each finding in 確認 says what
// to do, rows that need a correction stand apart from rows with a notice,
// can be shown alone, and are counted in 集計, in the 出勤簿 tab's totals and
// in the saved workbook, whose 出勤簿 has the two seals.
#include "records/sheets/attendance_book.h"
#include "records/sheets/sheet_names.h"
#include "records_ui/text_model.h"
#include "records_ui/timesheet_window.h"
#include "tests/records_ui/window_fixture.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <QBrush>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace stampora::records_ui;

namespace fs = std::filesystem;
namespace rec = stampora::records;
using stampora::testing::line;

namespace {

template <typename T>
T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

QStringList rowTexts(const QAbstractItemModel& model, int row)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.index(row, c).data().toString();
    return texts;
}

QStringList headers(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

QColor background(const QAbstractItemModel& model, int row)
{
    return model.index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
}

// 305 in November: a day of nine hours without a break (a notice) and, when
// asked, a 出勤 never closed (a fault); in December one sound day, after
// which the power went as the next stamp was written to stampora.dat: its
// torn line holds no readable date.
void writeFolder(const fs::path& folder, bool fault)
{
    std::vector<std::string> lines{line("305", "2026/11/02 09:00", "出勤"),
                                   line("305", "2026/11/02 18:00", "退勤")};
    if (fault)
        lines.push_back(line("305", "2026/11/03 09:00", "出勤"));
    for (const std::string& more :
         {line("305", "2026/11/05 09:00", "出勤"), line("305", "2026/11/05 12:00", "外出"),
          line("305", "2026/11/05 13:00", "復帰"), line("305", "2026/11/05 17:00", "退勤"),
          line("305", "2026/12/12 09:00", "出勤"), line("305", "2026/12/12 17:00", "退勤")})
        lines.push_back(more);
    const std::string all = stampora::testing::joined(lines);
    stampora::testing::writeCopies(folder, {all + "\"305\",\"2026/12/1", all, all});
}

} // namespace

class FaultsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<stampora::testing::TempDir> dir_;
    fs::path clock_;

    std::unique_ptr<TimesheetWindow> open(bool fault)
    {
        writeFolder(clock_, fault);
        StartOptions options;
        options.folders = {clock_};
        options.month = QDate(2026, 11, 1);
        auto window = std::make_unique<TimesheetWindow>(options);
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        if (shown.isEmpty() && !shown.wait(20000))
            qWarning("the first reading was not shown");
        return window;
    }

    static bool waitShown(TimesheetWindow& window)
    {
        QSignalSpy shown(&window, &TimesheetWindow::shown);
        return shown.wait(20000);
    }

    // 確認's row for the torn line.
    static QStringList tornRow(const TimesheetWindow& window)
    {
        const QAbstractItemModel& check = *part<QTableView>(window, "確認")->model();
        for (int r = 0; r < check.rowCount(); ++r)
            if (check.index(r, 3).data().toString() == QStringLiteral("途中で切れた行"))
                return rowTexts(check, r);
        return {};
    }

private slots:
    void initTestCase() { stampora::testing::keepSettingsApart(); }

    void init()
    {
        QSettings().clear();
        dir_ = std::make_unique<stampora::testing::TempDir>();
        clock_ = *dir_ / "clock";
        fs::create_directory(clock_);
    }

    void cleanup() { dir_.reset(); }

    // The torn line follows December's stamps: November's figures are
    // sound, and the top line says so, naming the torn line apart; shown
    // December, the torn line is its own.
    void topLineSpeaksOfThePeriodShown()
    {
        auto window = open(false);
        QCOMPARE(part<QLabel>(*window, "verdict")->text(),
                 QStringLiteral("問題なし（この期間の数字に影響するものはありません）"
                                "　／　この期間の数字に影響しないもの: 期間外の読めない行 1"));
        QCOMPARE(part<QLabel>(*window, "verdictMark")->text(), QStringLiteral("●"));
        QStringList torn = tornRow(*window);
        QCOMPARE(torn.mid(1, 3), QStringList({"stampora.dat", "9", "途中で切れた行"}));
        QCOMPARE(torn[5], QStringLiteral("最後の行が書き込みの途中で切れています"));
        QVERIFY2(torn[4].startsWith(QStringLiteral("期間より後のことで")), qPrintable(torn[4]));

        window->stepMonth(1);
        QVERIFY(waitShown(*window));
        QCOMPARE(part<QLabel>(*window, "verdict")->text(),
                 QStringLiteral("この期間の数字に関わるもの: 読めない行 1　対処は確認を見てください"));
        QCOMPARE(part<QLabel>(*window, "verdictMark")->text(), QStringLiteral("▲"));
        torn = tornRow(*window);
        QVERIFY2(torn[4].startsWith(QStringLiteral("停電などで書き込みが止まった跡です")), qPrintable(torn[4]));
        QVERIFY(torn[4].contains(QStringLiteral("修正…")));
    }

    // A 出勤 never closed needs a correction; a short break is a notice.
    // They differ by tint and by mark, the switch shows the one alone, and
    // the top line and 確認 count it.
    void faultsStandApartFromNotices()
    {
        auto window = open(true);
        QCOMPARE(part<QLabel>(*window, "verdict")->text(),
                 QStringLiteral("この期間の数字に関わるもの: 要修正の行 1　対処は確認を見てください"
                                "　／　この期間の数字に影響しないもの: 期間外の読めない行 1"));
        const QAbstractItemModel& detail = *part<QTableView>(*window, "明細")->model();
        QCOMPARE(detail.rowCount(), 3);
        const int flags = detail.columnCount() - 1;
        QCOMPARE(detail.index(0, flags).data().toString(), QStringLiteral("△ 休憩不足"));
        QCOMPARE(detail.index(1, flags).data().toString(), QStringLiteral("✖ 要修正：退勤なし"));
        QCOMPARE(detail.index(2, flags).data().toString(), QString());
        QCOMPARE(background(detail, 1), RowSource::faultTint());
        QVERIFY(background(detail, 0).isValid());
        QVERIFY(background(detail, 0) != RowSource::faultTint());
        QVERIFY(!detail.index(2, 0).data(Qt::BackgroundRole).isValid());

        // From anywhere in the window, and back.
        auto* only = part<QCheckBox>(*window, "faultsOnly");
        part<QTabWidget>(*window, "sheets")->setCurrentIndex(1);
        QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(only->isChecked());
        QVERIFY(only->hasFocus());
        QCOMPARE(part<QTabWidget>(*window, "sheets")->currentIndex(), 0);
        QCOMPARE(detail.rowCount(), 1);
        QCOMPARE(detail.index(0, 2).data().toString(), QStringLiteral("2026/11/03"));
        QCOMPARE(part<QLabel>(*window, "detailCount")->text(), QStringLiteral("1 行（全 3 行のうち）"));
        QTest::keyClick(only, Qt::Key_Space);
        QVERIFY(!only->isChecked());
        QCOMPARE(detail.rowCount(), 3);

        const QAbstractItemModel& check = *part<QTableView>(*window, "確認")->model();
        const QStringList last = rowTexts(check, check.rowCount() - 1);
        QCOMPARE(last[3], QStringLiteral("要修正の行"));
        QVERIFY(last[4].contains(QStringLiteral("要修正のみ")));
        QCOMPARE(last[5], QStringLiteral("この期間の明細に 1 行"));
    }

    // 要修正 follows 注意のある行 in 集計 and in the 出勤簿 tab's totals,
    // which the tab now shows as the printed page does.
    void totalsCountTheRowsToCorrect()
    {
        auto window = open(true);
        const QAbstractItemModel& totals = *part<QTableView>(*window, "集計")->model();
        const QStringList names = headers(totals);
        const int flagged = static_cast<int>(names.indexOf(QStringLiteral("注意のある行")));
        QCOMPARE(names.value(flagged + 1), QStringLiteral("要修正"));
        QCOMPARE(totals.index(0, flagged).data().toString(), QStringLiteral("2"));
        QCOMPARE(totals.index(0, flagged + 1).data().toString(), QStringLiteral("1"));
        QCOMPARE(background(totals, 0), RowSource::faultTint());

        const QAbstractItemModel& book = *part<QTableView>(*window, "出勤簿の合計")->model();
        QCOMPARE(book.rowCount(), 1);
        QCOMPARE(headers(book).join(u','),
                 QStringLiteral("月,出勤日数,勤務時間,時間外,60時間超,休日,深夜,注意のある行,要修正"));
        QCOMPARE(rowTexts(book, 0).join(u','), QStringLiteral("2026/11,3,16:00,1:00,0:00,0:00,0:00,2,1"));
        window->showBookOf(QStringLiteral("305"));
        QVERIFY(part<QTableView>(*window, "出勤簿の合計")->isVisible());
    }

    // The workbook the window saves: 要修正 in 集計 and under each 出勤簿's
    // days, and the two seals under their heading.
    void workbookCountsThemAndHasTwoSeals()
    {
        auto window = open(true);
        const fs::path book = *dir_ / "book.xlsx";
        window->setAskPath([&](const QString&, const QString&, const QStringList&, QString*) {
            return QString::fromStdString(book.string());
        });
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        window->saveExcel();
        QVERIFY(saved.wait(10000));
        const stampora::testing::ProgramResult read =
            stampora::testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
        QVERIFY2(read.status == 0, read.err.c_str());
        const std::string bookSheet = rec::bookSheetNames({"305"})[0];
        for (const std::string& cell :
             {std::string("集計\tJ4\ttext 注意のある行"), std::string("集計\tK4\ttext 要修正"),
              std::string("集計\tJ5\tnumber 2"), std::string("集計\tK5\tnumber 1"),
              bookSheet + "\tE36\ttext 要修正", bookSheet + "\tE37\tnumber 1",
              bookSheet + "\tJ42\ttext 確認印", bookSheet + "\tJ43\ttext 本人",
              bookSheet + "\tK43\ttext 責任者"})
            QVERIFY2(read.out.find(cell) != std::string::npos, (cell + "\n" + read.out).c_str());
    }
};

QTEST_MAIN(FaultsWindowTest)
#include "faults_window_test.moc"
