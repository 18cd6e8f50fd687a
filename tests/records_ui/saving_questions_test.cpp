// Saving from the records window, offscreen, where it must ask or explain:
// a file another program holds open (a spreadsheet's lock file beside it,
// or a real fcntl lock held by another process) is named before it is
// replaced; an empty period asks before anything is written; a folder no
// one may write into is named with the file chosen and the reason.
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"
#include "tests/records_ui/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace stampora::testing;

// Drives the records window offscreen through saves that have to stop and ask or explain, each
// test opening a fresh window on a sample November 2026 clock folder in a new temporary directory.
// answerPath stands in for the file dialog, and answerBox sets up the answer to the next message
// box. Each answerBox call comes before the key press or click that opens the box, so its handler
// is already waiting. Each test then checks the box's words, the saved or saveFailed signal, and
// the bytes left on disk. init clears the settings and rebuilds the folder, so no test sees
// another's files or remembered choices.
class SavingQuestionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // The sample clock folder inside dir_, rebuilt by init for every test.
    fs::path clock_;

    // Replaces the file dialog: every ask returns `path`, and when `asked` is given each ask is
    // counted, so a test can tell whether the dialog was reached at all.
    static void answerPath(TimesheetWindow& window, const fs::path& path, int* asked = nullptr)
    {
        window.setAskPath([path, asked](const QString&, const QString&, const QStringList&, QString*) {
            if (asked != nullptr)
                ++*asked;
            return QString::fromStdString(path.string());
        });
    }

    // Clicks `caption` on the box named `name` that the next action shows;
    // its words go to `words`.
    static void answerBox(const char* name, const QString& caption, QString* words)
    {
        // A box with another object name is still recorded, but prefixed "(another box) ", so a
        // check on the words fails and shows which box came instead.
        whenModal<QMessageBox>([=](QMessageBox* box) {
            *words = box->objectName() == QLatin1String(name) ? box->text() : QStringLiteral("(another box) ") + box->text();
            // With no button reading `caption` the box is rejected, so the test does not stay
            // stuck on a modal box.
            QAbstractButton* button = buttonReading(box, caption);
            if (button != nullptr)
                button->click();
            else
                box->reject();
        });
    }

private slots:
    void initTestCase() { keepSettingsApart(); }

    void init()
    {
        // Remembered folders or figures from an earlier test would change what the window opens
        // with.
        QSettings().clear();
        dir_ = std::make_unique<TempDir>();
        clock_ = *dir_ / "clock";
        fs::create_directory(clock_);
        // The sample month with its faults, the same clock folder every test reads.
        writeSampleMonth(clock_, 2026, 11, true);
    }

    void cleanup() { dir_.reset(); }

    void fileHeldOpenIsNamedBeforeItIsReplaced_data()
    {
        QTest::addColumn<QString>("holder"); // "lock file" or "fcntl"
        QTest::newRow("a spreadsheet's lock file beside it") << "lock file";
        QTest::newRow("a lock held by another process") << "fcntl";
    }

    void fileHeldOpenIsNamedBeforeItIsReplaced()
    {
        QFETCH(QString, holder);
        const fs::path book = *dir_ / "t.xlsx";
        writeBytes(book, "old");
        std::unique_ptr<LockHoldingProcess> process;
        QString expected;
        if (holder == QLatin1String("lock file")) {
            writeBytes(*dir_ / ".~lock.t.xlsx#", "clerk,office,...");
            expected = QStringLiteral(".~lock.t.xlsx#");
        } else {
            // A child process holds a real fcntl lock on the book, and the question has to name
            // that process by its pid.
            process = std::make_unique<LockHoldingProcess>(book);
            QVERIFY(process->locked());
            expected = QStringLiteral("プロセス %1").arg(process->pid());
        }
        auto window = openWindow({clock_});
        answerPath(*window, book);
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);

        // Cancel: nothing is written.
        QString words;
        answerBox("heldFileQuestion", QStringLiteral("キャンセル"), &words);
        // Ctrl+S is the workbook save.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!words.isEmpty());
        // The question opens with the book's full path, then names what holds it.
        QVERIFY2(words.startsWith(QString::fromStdString(book.string())), qPrintable(words));
        QVERIFY2(words.contains(expected), qPrintable(words));
        // Time for a save that should not happen to emit saved before the check.
        QTest::qWait(300);
        QVERIFY(saved.isEmpty());
        QCOMPARE(readBytes(book), std::string("old"));

        // Replace anyway: written.
        window->activateWindow();
        // The box took activation; the window has to be active again before the next Ctrl+S
        // reaches its shortcut.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        words.clear();
        answerBox("heldFileQuestion", QStringLiteral("それでも置き換える"), &words);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(saved.wait(20000));
        // An .xlsx is a zip archive, so a freshly written book starts with the bytes PK.
        QVERIFY(readBytes(book).starts_with("PK"));
    }

    void unwritableFolderIsNamedWithTheFileChosen()
    {
        auto window = openWindow({clock_});
        // No one, root included, may make a file in /sys.
        answerPath(*window, "/sys/勤務表.csv");
        QSignalSpy failed(window.get(), &TimesheetWindow::saveFailed);
        // Ctrl+Shift+S is the CSV save.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(failed.wait(20000));
        // The message is the first argument of the first saveFailed emission.
        const QString message = failed.front().front().toString();
        QVERIFY2(message.startsWith(QStringLiteral("/sys/勤務表.csv: 保存先のフォルダにファイルを作れません（")),
                 qPrintable(message));
        // The message speaks of the chosen folder, never of a temporary file, and carries no
        // untranslated English system text.
        QVERIFY2(!message.contains(QStringLiteral("一時")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("denied")) && !message.contains(QStringLiteral("file system")),
                 qPrintable(message));
        // Said in a box over the window, which goes on.
        QMessageBox* box = nullptr;
        // The last visible box among the window's children is taken as the one shown.
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible())
                box = b;
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), message);
        box->accept();
    }

    // October has no rows: the question comes before the file dialog.
    // The 社員名簿 tab's 保存 over a list another program changed since it
    // was read (a spreadsheet's save-and-rename) or holds open: asked first,
    // キャンセル the default, nothing lost; replaced when the clerk says so,
    // through the link to its file, its mode kept.
    void staffListChangedOrHeldIsAskedBeforeItIsReplaced_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("saved by a spreadsheet since it was read") << "changed";
        QTest::newRow("held open by a spreadsheet") << "held";
    }
    void staffListChangedOrHeldIsAskedBeforeItIsReplaced()
    {
        QFETCH(QString, meanwhile);
        fs::create_directory(*dir_ / "shared");
        const fs::path target = *dir_ / "shared" / "staff.csv";
        const fs::path link = *dir_ / "staff.csv";
        // 0007 has leading zeros that have to survive the rewrite, as the later find checks.
        writeBytes(target, "社員番号,氏名\r\n0007,山田 太郎\r\n12,佐藤 花子\r\n");
        ::chmod(target.c_str(), 0640);
        // A relative link into shared/: the save has to write through it to the target and leave
        // the link itself in place.
        fs::create_symlink("shared/staff.csv", link);
        auto window = openWindow({clock_});
        auto* field = windowPart<QLineEdit>(*window, "staffFile");
        field->setText(QString::fromStdString(link.string()));
        // setText alone does not emit editingFinished, so it is emitted by hand to make the window
        // read the list.
        emit field->editingFinished();
        QAbstractItemModel* model = windowPart<QTableView>(*window, "社員名簿")->model();
        QTRY_COMPARE(model->rowCount(), 2);
        // An unsaved edit, so the save has something of the window's own to write.
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("山田 一郎")));

        std::string theirs = readBytes(target);
        if (meanwhile == QLatin1String("changed")) {
            theirs += "40,高橋 次郎\r\n";
            // Written beside the target and renamed over it, as a spreadsheet's save does: the
            // target gets one more row and the same 0640 mode.
            writeBytes(*dir_ / "shared" / "new.csv", theirs);
            ::chmod((*dir_ / "shared" / "new.csv").c_str(), 0640);
            fs::rename(*dir_ / "shared" / "new.csv", target);
        } else {
            writeBytes(*dir_ / "shared" / ".~lock.staff.csv#", "clerk,office,...");
        }
        QString words;
        answerBox("staffReplaceQuestion", QStringLiteral("キャンセル"), &words);
        windowPart<QPushButton>(*window, "saveStaff")->click();
        QTRY_VERIFY(!words.isEmpty());
        QVERIFY2(!words.startsWith(QStringLiteral("(another box)")), qPrintable(words));
        // キャンセル leaves the other program's bytes exactly as they were.
        QCOMPARE(readBytes(target), theirs);
        QVERIFY(windowPart<QLabel>(*window, "staffMessage")->text().startsWith(QStringLiteral("保存していません")));

        words.clear();
        answerBox("staffReplaceQuestion", QStringLiteral("それでも置き換える"), &words);
        windowPart<QPushButton>(*window, "saveStaff")->click();
        QTRY_VERIFY(!words.isEmpty());
        QVERIFY(readBytes(target).find("0007,山田 一郎\r\n") != std::string::npos);
        // After the replace the link is still a symlink and the target keeps mode 0640.
        QVERIFY(fs::is_symlink(link));
        struct stat st {};
        QCOMPARE(::stat(target.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0640u);
        QVERIFY(windowPart<QLabel>(*window, "staffMessage")->text().contains(QStringLiteral("保存しました")));
    }

    void emptyPeriodAsksBeforeItWrites()
    {
        // The sample has no October rows, yet the Excel button stays enabled, so the empty period
        // is caught at save time.
        auto window = openWindow({clock_}, QDate(2026, 10, 1));
        QVERIFY(windowPart<QPushButton>(*window, "excel")->isEnabled());
        const fs::path book = *dir_ / "october.xlsx";
        int asked = 0;
        answerPath(*window, book, &asked);
        QString words;
        answerBox("emptyPeriodQuestion", QStringLiteral("キャンセル"), &words);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!words.isEmpty());
        QVERIFY2(words.contains(QStringLiteral("2026/10/01〜2026/10/31")) && words.contains(QStringLiteral("記録が 1 行もありません")),
                 qPrintable(words));
        // No ask means the question came before the file dialog and nothing was written.
        QCOMPARE(asked, 0);
        QVERIFY(!fs::exists(book));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        words.clear();
        // Saving empty goes on to the dialog, which is asked once, and the file is written.
        answerBox("emptyPeriodQuestion", QStringLiteral("空のまま保存"), &words);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(saved.wait(20000));
        QCOMPARE(asked, 1);
        QVERIFY(fs::exists(book));
    }
};

QTEST_MAIN(SavingQuestionsTest)
#include "saving_questions_test.moc"
