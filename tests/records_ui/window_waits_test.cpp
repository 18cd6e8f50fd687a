// The records window never waits without a word, nor for good: a file
// another process keeps locked is named on the status line while the
// reading waits, 中止 or Esc calls the reading off, and closing the window
// waits neither for the lock nor for a save, which still ends whole.
#include "core/record_journal.h"
#include "records_ui/timesheet_window.h"
#include "records_ui/window_settings.h"
#include "tests/records_ui/window_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"
#include "tests/support/sample_workplace.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stampora::records_ui;

namespace fs = std::filesystem;

namespace {

QString statusText(const QObject& window) { return stampora::testing::windowPart<QLabel>(window, "status")->text(); }

} // namespace

class WindowWaitsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<stampora::testing::TempDir> dir_;
    fs::path clock_;

    std::unique_ptr<TimesheetWindow> openWindow()
    {
        StartOptions options;
        options.folders = {clock_};
        options.month = QDate(2026, 11, 1);
        auto window = std::make_unique<TimesheetWindow>(options);
        window->setAskPath([](const QString&, const QString&, const QStringList&, QString*) {
            return QString();
        });
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return window;
    }

    // Shows that the window is waiting for `file`, and says so.
    static bool saysItWaitsFor(const TimesheetWindow& window, const fs::path& file)
    {
        const QString words = QString::fromStdString(file.string())
            + QStringLiteral(": 書き込み中のプログラムがロックしています");
        return QTest::qWaitFor([&] { return statusText(window).contains(words); }, 5000);
    }

private slots:
    void initTestCase() { stampora::testing::keepSettingsApart(); }

    void init()
    {
        QSettings().clear();
        dir_ = std::make_unique<stampora::testing::TempDir>();
        clock_ = *dir_ / "clock";
        fs::create_directory(clock_);
        stampora::testing::writeSampleMonth(clock_, 2026, 11, false);
    }

    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        dir_.reset();
    }

    // The 社員名簿 is read off the window's thread: a FIFO remembered as the
    // list lets the window open and is named; a list of 20,000 rows named
    // in the window is still being read when the call returns, and arrives.
    void staffListIsReadOffTheWindowsThread()
    {
        const fs::path fifo = *dir_ / "fifo.csv";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        QSettings().setValue(window_settings::staffFile, QString::fromStdString(fifo.string()));
        auto window = stampora::testing::openWindow({clock_});
        QTRY_VERIFY(stampora::testing::windowPart<QLabel>(*window, "staffMessage")
                        ->text()
                        .contains(QStringLiteral("名前付きパイプ（FIFO）")));

        const fs::path large = *dir_ / "large.csv";
        std::string bytes = "社員番号,氏名,フリガナ,所属\r\n";
        for (int i = 0; i < 20000; ++i)
            bytes += std::to_string(100000 + i) + ",山田 太郎,ヤマダ タロウ,本店\r\n";
        stampora::testing::writeBytes(large, bytes);
        StaffSource& source = window->staff();
        source.setFile(large);
        QVERIFY(source.reading());
        QVERIFY(source.list() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(source.list() != nullptr, 20000);
        QCOMPARE(source.list()->size(), 20000u);
    }

    // The wait named on the status line, 中止 shown; Esc ends it at once,
    // the window answers on; F5 once the lock is gone reads the folder.
    void lockWaitIsNamedAndEscCallsItOff()
    {
        stampora::testing::LockHoldingProcess holder(clock_ / "stampora.bak");
        QVERIFY(holder.locked());
        auto window = openWindow();
        QVERIFY(saysItWaitsFor(*window, clock_ / "stampora.bak"));
        QVERIFY(statusText(*window).contains(QStringLiteral("最長 10 秒待ちます（Esc で中止）")));
        auto* stop = stampora::testing::windowPart<QPushButton>(*window, "stopReading");
        QVERIFY(stop->isVisible());

        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->loader().busy());
        QVERIFY(!stop->isVisible());
        QVERIFY(statusText(*window).contains(QStringLiteral("中止しました")));
        // The reading itself ends within moments, not when the lock goes.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(3000));
        QVERIFY(!window->reading());

        holder.release();
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(shown.wait(20000));
        QVERIFY(window->reading()->sheet);
        QVERIFY(!window->reading()->sheet->rows.empty());
    }

    // The 中止 button does the same as Esc.
    void stopButtonCallsTheReadingOff()
    {
        stampora::testing::LockHoldingProcess holder(clock_ / "stampora.dat");
        QVERIFY(holder.locked());
        auto window = openWindow();
        QVERIFY(saysItWaitsFor(*window, clock_ / "stampora.dat"));
        QTest::mouseClick(stampora::testing::windowPart<QPushButton>(*window, "stopReading"), Qt::LeftButton);
        QVERIFY(!window->loader().busy());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(3000));
    }

    // Closed while the reading waits for a lock that stays: the window
    // goes at once and the reading ends with it, long before its wait would.
    void closingDoesNotWaitForALock()
    {
        stampora::testing::LockHoldingProcess holder(clock_ / "stampora.bak1");
        QVERIFY(holder.locked());
        auto window = openWindow();
        QVERIFY(saysItWaitsFor(*window, clock_ / "stampora.bak1"));
        QElapsedTimer closing;
        closing.start();
        window->close();
        window.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(3000));
        QVERIFY2(closing.elapsed() < 5000, "the reading waited for the lock");
    }

    // Closed while a workbook of 2,000 employees is written: the window
    // goes while the save runs, and the save still ends with the whole
    // file and no temporary file beside it.
    void closingLetsASaveEndWhole()
    {
        std::vector<std::string> lines;
        for (int day = 2; day <= 4; ++day)
            for (int e = 1; e <= 2000; ++e)
                for (const auto& [at, what] : {std::pair{"08:30", "出勤"}, std::pair{"17:30", "退勤"}})
                    lines.push_back(stampora::testing::line(
                        std::to_string(e), "2026/11/0" + std::to_string(day) + " " + at, what));
        stampora::testing::writeAll(clock_, lines);
        auto window = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->reading() != nullptr, 30000);

        const fs::path book = *dir_ / "out" / "book.xlsx";
        fs::create_directory(book.parent_path());
        window->setAskPath([book](const QString&, const QString&, const QStringList&, QString*) {
            return QString::fromStdString(book.string());
        });
        window->saveExcel();
        window->close();
        window.reset();
        // The window went before the save ended.
        QVERIFY(!fs::exists(book));
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(fs::exists(book));
        QVERIFY(fs::file_size(book) > 100'000);
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(book.parent_path()))
            ++files;
        QCOMPARE(files, 1);
    }
};

QTEST_MAIN(WindowWaitsTest)
#include "window_waits_test.moc"
