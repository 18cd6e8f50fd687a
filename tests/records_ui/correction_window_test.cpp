// The records window's 修正: a 退勤なし row corrected through the dialog,
// found by the accessible names a user's assistive tools see, the window
// reading again, 修正履歴 listing it and the workbook saved with its sheet;
// and a folder whose corrections file cannot be written, said and survived.
#include "tests/records_ui/window_fixture.h"
#include "records/corrections/corrections_file.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"
#include "records_ui/timesheet_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace stampora::records_ui;

namespace fs = std::filesystem;
using stampora::testing::line;

namespace {

// The first widget of type T in `parent` with accessible name `name`.
template <typename T>
T* named(const QWidget& parent, const QString& name)
{
    for (T* each : parent.findChildren<T*>())
        if (each->accessibleName() == name)
            return each;
    return nullptr;
}

// Runs `drive` on the modal dialog once it is open.
void whenModalOpens(std::function<void(QWidget&)> drive)
{
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        drive(*QApplication::activeModalWidget());
    });
}

// Runs `drive` on the message box once it is open over the dialog: the
// dialog writes on another thread and says what went wrong when it ends.
// Looked for by a timer, not by waiting here: the box opens in a slot run
// by the dialog's own loop, and its loop must be the one that drives it.
void whenMessageOpens(std::function<void(QMessageBox&)> drive)
{
    auto* timer = new QTimer(QApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, drive = std::move(drive)] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            drive(*box);
        }
    });
    timer->start();
}

QString cell(const QAbstractItemModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

} // namespace

class CorrectionWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<stampora::testing::TempDir> dir_;
    fs::path records_;

    std::unique_ptr<TimesheetWindow> open()
    {
        StartOptions options;
        options.folders = {records_};
        options.month = QDate(2026, 11, 1);
        auto window = std::make_unique<TimesheetWindow>(options);
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        window->show();
        if (shown.isEmpty() && !shown.wait(20000))
            qWarning("the first reading was not shown");
        return window;
    }

    // Chooses 明細's row of 12 on 2026/11/02 and asks for 修正 with Ctrl+E.
    static void correctForgottenClockOut(TimesheetWindow& window)
    {
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("sheets"));
        tabs->setCurrentIndex(0);
        auto* view = window.findChild<QTableView*>(QStringLiteral("明細"));
        const auto* filter = qobject_cast<const QSortFilterProxyModel*>(view->model());
        const QAbstractItemModel& rows = *filter->sourceModel();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (cell(rows, r, 0) == QLatin1String("12") && cell(rows, r, 2) == QLatin1String("2026/11/02"))
                view->setCurrentIndex(filter->mapFromSource(rows.index(r, 0)));
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    }

private slots:
    void initTestCase() { stampora::testing::keepSettingsApart(); }

    void init()
    {
        QSettings().clear();
        dir_ = std::make_unique<stampora::testing::TempDir>();
        records_ = *dir_ / "clock";
        fs::create_directory(records_);
        stampora::testing::writeAll(records_, {line("12", "2026/11/02 09:00", "出勤"),
                                               line("12", "2026/11/03 09:00", "出勤"),
                                               line("12", "2026/11/03 17:00", "退勤")});
    }

    void cleanup() { dir_.reset(); }

    void aForgottenClockOutCorrectedShowsInTheTablesAndTheWorkbook()
    {
        auto window = open();
        QString offered;
        whenModalOpens([&](QWidget& dialog) {
            QCOMPARE(dialog.accessibleName(), QStringLiteral("修正"));
            // The row lacks its 退勤: one is offered on its date.
            auto* kind = named<QComboBox>(dialog, QStringLiteral("区分"));
            QVERIFY(kind != nullptr);
            offered = kind->currentText();
            QVERIFY(named<QCheckBox>(dialog, QStringLiteral("取消")) != nullptr);
            named<QTimeEdit>(dialog, QStringLiteral("時刻"))->setTime(QTime(17, 30));
            named<QLineEdit>(dialog, QStringLiteral("理由"))->setText(QStringLiteral("退勤の押し忘れ"));
            named<QLineEdit>(dialog, QStringLiteral("修正者"))->setText(QStringLiteral("事務 花子"));
            named<QPushButton>(dialog, QStringLiteral("OK"))->click();
        });
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        correctForgottenClockOut(*window);
        QVERIFY(shown.wait(20000));
        QCOMPARE(offered, QStringLiteral("退勤"));

        const auto* filter = qobject_cast<const QSortFilterProxyModel*>(
            window->findChild<QTableView*>(QStringLiteral("明細"))->model());
        const QAbstractItemModel& rows = *filter->sourceModel();
        QCOMPARE(cell(rows, 0, 2), QStringLiteral("2026/11/02"));
        QCOMPARE(cell(rows, 0, 4), QStringLiteral("17:30"));
        QCOMPARE(cell(rows, 0, 7), QStringLiteral("8:30"));
        QVERIFY2(cell(rows, 0, 11).contains(QStringLiteral("修正")), qPrintable(cell(rows, 0, 11)));

        const QAbstractItemModel& history = *window->findChild<QTableView*>(QStringLiteral("修正履歴"))->model();
        QCOMPARE(history.rowCount(), 1);
        QCOMPARE(cell(history, 0, 1), QStringLiteral("事務 花子"));
        QCOMPARE(cell(history, 0, 3), QStringLiteral("追加"));
        QCOMPARE(cell(history, 0, 4), QStringLiteral("12"));
        QCOMPARE(cell(history, 0, 5), QStringLiteral("2026/11/02 17:30"));
        QCOMPARE(cell(history, 0, 8), QString::fromStdString(records_.string()));
        QCOMPARE(QSettings().value(QStringLiteral("corrections/by")).toString(), QStringLiteral("事務 花子"));

        const fs::path book = *dir_ / "november.xlsx";
        window->setAskPath([book](const QString&, const QString&, const QStringList& filters, QString* chosen) {
            if (chosen != nullptr)
                *chosen = filters.front();
            return QString::fromStdString(book.string());
        });
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        window->saveExcel();
        QVERIFY(saved.wait(20000));
        const stampora::testing::ProgramResult read =
            stampora::testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
        QCOMPARE(read.status, 0);
        const QString cells = QString::fromStdString(read.out);
        QVERIFY2(cells.contains(QStringLiteral("sheets\t明細,集計,36協定,修正履歴,12\n")), qPrintable(cells));
        QVERIFY(cells.contains(QStringLiteral("修正履歴\tH2\ttext 退勤の押し忘れ")));
        QVERIFY(cells.contains(QStringLiteral("修正履歴\tF2\tdatetime 2026-11-02 17:30")));
    }

    // Stamped in at one clock and out at another: the 取消 of the 退勤 goes
    // to the folder that recorded it.
    void aVoidGoesToTheFolderThatHoldsTheStamp()
    {
        const fs::path yard = *dir_ / "yard";
        fs::create_directory(yard);
        stampora::testing::writeAll(yard, {line("12", "2026/11/02 17:00", "退勤")});
        StartOptions options;
        options.folders = {records_, yard};
        options.month = QDate(2026, 11, 1);
        TimesheetWindow window(options);
        QSignalSpy first(&window, &TimesheetWindow::shown);
        window.show();
        QVERIFY(first.wait(20000));

        whenModalOpens([&](QWidget& dialog) {
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                if (box->accessibleName() == QStringLiteral("取消"))
                    box->setChecked(box->accessibleDescription().startsWith(QStringLiteral("退勤")));
            named<QLineEdit>(dialog, QStringLiteral("理由"))->setText(QStringLiteral("別の人の打刻"));
            named<QLineEdit>(dialog, QStringLiteral("修正者"))->setText(QStringLiteral("事務"));
            named<QPushButton>(dialog, QStringLiteral("OK"))->click();
        });
        QSignalSpy shown(&window, &TimesheetWindow::shown);
        correctForgottenClockOut(window);
        QVERIFY(shown.wait(20000));
        QVERIFY(fs::exists(yard / "stampora-corrections.csv"));
        QVERIFY(!fs::exists(records_ / "stampora-corrections.csv"));
        const QAbstractItemModel& rows = *qobject_cast<const QSortFilterProxyModel*>(
            window.findChild<QTableView*>(QStringLiteral("明細"))->model())->sourceModel();
        QCOMPARE(cell(rows, 0, 4), QString());
        // Its 退勤 voided, the row needs a correction again, marked so.
        QCOMPARE(cell(rows, 0, 11), QStringLiteral("✖ 要修正：退勤なし、修正"));
    }

// Another program holds the corrections file's lock: OK writes on a
    // thread of its own, so the window goes on answering while the status
    // line names the file; Esc stops the wait with nothing written and
    // everything typed kept, and once the lock is let go OK writes.
    void aLockHeldElsewhereIsSaidAndStoppedWhileTheWindowAnswers()
    {
        const fs::path file = records_ / "stampora-corrections.csv";
        stampora::testing::writeBytes(file, std::string(stampora::records::correctionsHead));
        auto window = open();
        const std::string before = stampora::testing::readBytes(file);
        auto holder = std::make_unique<stampora::testing::LockHoldingProcess>(file);
        QVERIFY(holder->locked());
        QString waiting;
        QString stopped;
        QString reasonKept;
        qint64 saidAfter = -1;
        whenModalOpens([&](QWidget& dialog) {
            named<QTimeEdit>(dialog, QStringLiteral("時刻"))->setTime(QTime(17, 30));
            named<QLineEdit>(dialog, QStringLiteral("理由"))->setText(QStringLiteral("退勤の押し忘れ"));
            named<QLineEdit>(dialog, QStringLiteral("修正者"))->setText(QStringLiteral("事務"));
            auto* status = dialog.findChild<QLabel*>(QStringLiteral("correctionStatus"));
            QElapsedTimer clock;
            clock.start();
            named<QPushButton>(dialog, QStringLiteral("OK"))->click();
            // Told while the window's own events go on: QTRY turns them.
            QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("ロックしています")), 5000);
            saidAfter = clock.elapsed();
            waiting = status->text();
            QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("stopCorrection"))->isVisible());
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("中止しました")), 5000);
            stopped = status->text();
            QVERIFY(dialog.isVisible());
            reasonKept = named<QLineEdit>(dialog, QStringLiteral("理由"))->text();
            QCOMPARE(stampora::testing::readBytes(file), before);
            holder.reset();
            named<QPushButton>(dialog, QStringLiteral("OK"))->click();
        });
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        correctForgottenClockOut(*window);
        QVERIFY(shown.wait(20000));
        QVERIFY2(waiting.contains(QString::fromStdString(file.string())), qPrintable(waiting));
        QVERIFY2(saidAfter >= 0 && saidAfter < 3000, qPrintable(QString::number(saidAfter)));
        QVERIFY2(stopped.contains(QStringLiteral("何も書き込んでいません")), qPrintable(stopped));
        QCOMPARE(reasonKept, QStringLiteral("退勤の押し忘れ"));
        QVERIFY(stampora::testing::readBytes(file).size() > before.size());
    }

    void aFolderThatCannotBeWrittenIsSaidAndNothingIsLost()
    {
        // Not a corrections file: read as a finding, refused for writing.
        stampora::testing::writeBytes(records_ / "stampora-corrections.csv", "日時,理由\r\n");
        auto window = open();
        QString said;
        QString reasonKept;
        whenModalOpens([&](QWidget& dialog) {
            named<QLineEdit>(dialog, QStringLiteral("理由"))->setText(QStringLiteral("退勤の押し忘れ"));
            named<QLineEdit>(dialog, QStringLiteral("修正者"))->setText(QStringLiteral("事務"));
            whenMessageOpens([&](QMessageBox& box) {
                said = box.text();
                box.close();
                reasonKept = named<QLineEdit>(dialog, QStringLiteral("理由"))->text();
                named<QPushButton>(dialog, QStringLiteral("キャンセル"))->click();
            });
            named<QPushButton>(dialog, QStringLiteral("OK"))->click();
        });
        correctForgottenClockOut(*window);
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(said.contains(QString::fromStdString(records_.string())), qPrintable(said));
        QCOMPARE(reasonKept, QStringLiteral("退勤の押し忘れ"));
        QCOMPARE(stampora::testing::readBytes(records_ / "stampora-corrections.csv"), std::string("日時,理由\r\n"));
        QVERIFY(window->isVisible());
        // 確認 says what is wrong with it.
        const QAbstractItemModel& findings = *window->findChild<QTableView*>(QStringLiteral("確認"))->model();
        bool found = false;
        QStringList kinds;
        for (int r = 0; r < findings.rowCount(); ++r) {
            kinds << cell(findings, r, 3);
            found = found || cell(findings, r, 3) == QStringLiteral("打刻修正");
        }
        QVERIFY2(found, qPrintable(kinds.join(u',')));
    }
};

QTEST_MAIN(CorrectionWindowTest)
#include "correction_window_test.moc"
