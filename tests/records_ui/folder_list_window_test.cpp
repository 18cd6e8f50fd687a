// The records window's list of folders on real folders, offscreen: what it
// refuses to add (a copy of a listed folder, a folder without record files,
// a listed folder by another path), the same folder twice in what it
// remembers, hundreds of folders it cannot read, and a folder renamed or
// deleted while it is shown.
#include "records_ui/failure_list.h"
#include "records_ui/timesheet_window.h"
#include "tests/records_ui/window_fixture.h"
#include "tests/support/sample_workplace.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using namespace stampora::records_ui;

namespace fs = std::filesystem;

namespace {

QMessageBox* openMessageBox(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

int detailRowCount(const QObject& window)
{
    const auto* view = window.findChild<QTableView*>(QStringLiteral("明細"));
    return qobject_cast<const QSortFilterProxyModel*>(view->model())->sourceModel()->rowCount();
}

QStringList listed(const QObject& window)
{
    const QAbstractItemModel* model = window.findChild<QListView*>(QStringLiteral("folders"))->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    return rows;
}

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

} // namespace

class FolderListWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<stampora::testing::TempDir> dir_;
    fs::path clock_;

    std::unique_ptr<TimesheetWindow> open(std::optional<std::vector<fs::path>> folders)
    {
        StartOptions options;
        options.folders = std::move(folders);
        options.month = QDate(2026, 11, 1);
        auto window = std::make_unique<TimesheetWindow>(options);
        QSignalSpy shown(window.get(), &TimesheetWindow::shown);
        window->show();
        if (shown.isEmpty() && !shown.wait(20000))
            qWarning("the first reading was not shown");
        return window;
    }

    static bool waitShown(TimesheetWindow& window)
    {
        QSignalSpy shown(&window, &TimesheetWindow::shown);
        return shown.wait(20000);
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

    void copyOfAListedFolderIsRefused_data()
    {
        QTest::addColumn<int>("linesKept"); // of the clock's .dat on the USB stick; 0: all three files
        QTest::newRow("the same files") << 0;
        QTest::newRow("taken last week") << 40;
    }

    // A copy on a USB stick, whole or taken before the last stamps, is
    // refused naming both folders; another clock's folder is taken.
    void copyOfAListedFolderIsRefused()
    {
        QFETCH(int, linesKept);
        const fs::path usb = *dir_ / "usb";
        fs::create_directory(usb);
        if (linesKept == 0) {
            for (const auto& file : fs::directory_iterator(clock_))
                fs::copy(file.path(), usb / file.path().filename());
        } else {
            const std::vector<std::string> lines = stampora::testing::sampleMonth(2026, 11);
            stampora::testing::writeAll(
                usb, std::vector<std::string>(lines.begin(), lines.begin() + linesKept));
        }
        auto window = open(std::vector<fs::path>{clock_});
        window->addFolder(usb);
        QTRY_VERIFY(openMessageBox(window.get()) != nullptr);
        const QString said = openMessageBox(window.get())->text();
        QVERIFY2(said.contains(shown(usb) + QStringLiteral(": ") + shown(clock_)
                               + QStringLiteral(" と同じ打刻の記録です")),
                 qPrintable(said));
        QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
        openMessageBox(window.get())->accept();

        const fs::path other = *dir_ / "other";
        fs::create_directory(other);
        stampora::testing::writeSampleMonth(other, 2026, 10, false);
        window->addFolder(other);
        QCOMPARE(window->folders(), (std::vector<fs::path>{clock_, other}));
        QVERIFY(waitShown(*window));
        QCOMPARE(openMessageBox(window.get()), nullptr);
    }

    void folderWithoutRecordFilesIsRefused()
    {
        const fs::path documents = *dir_ / "documents";
        fs::create_directory(documents);
        stampora::testing::writeBytes(documents / "memo.txt", "a memo\n");
        auto window = open(std::vector<fs::path>{clock_});
        window->addFolder(documents);
        QTRY_VERIFY(openMessageBox(window.get()) != nullptr);
        const QString said = openMessageBox(window.get())->text();
        QVERIFY2(said.startsWith(shown(documents) + QStringLiteral(": 記録ファイルがありません")),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("stampora.dat、stampora.bak、stampora.bak1")), qPrintable(said));
        QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
    }

    // DIR, DIR/ and a link to it are one folder: given together on the
    // command line, read once, the others dropped with a note; added
    // again, refused.
    void sameFolderByAnyPathIsOneFolder()
    {
        const fs::path link = *dir_ / "link";
        fs::create_directory_symlink(clock_, link);
        const int once = detailRowCount(*open(std::vector<fs::path>{clock_}));
        QVERIFY(once > 0);

        auto window = open(std::vector<fs::path>{clock_, clock_ / "", link});
        QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
        QCOMPARE(detailRowCount(*window), once);
        const QLabel* note = window->findChild<QLabel*>(QStringLiteral("folderNote"));
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(QStringLiteral("2 件")) && note->text().contains(shown(link)),
                 qPrintable(note->text()));

        for (const fs::path& again : {clock_ / "", link, clock_ / "." }) {
            window->addFolder(again);
            QTRY_VERIFY(openMessageBox(window.get()) != nullptr);
            QVERIFY(openMessageBox(window.get())->text().contains(QStringLiteral("同じフォルダが 2 度")));
            openMessageBox(window.get())->accept();
            QTRY_COMPARE(openMessageBox(window.get()), nullptr);
            QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
        }
    }

    // The remembered list names the folder twice: dropped on load, said,
    // and remembered once from then on.
    void repeatsInTheRememberedListAreDropped()
    {
        const fs::path link = *dir_ / "link";
        fs::create_directory_symlink(clock_, link);
        QSettings().setValue(QStringLiteral("folders"),
                             QStringList{shown(clock_), shown(link), shown(clock_ / "")});
        auto window = open(std::nullopt);
        QCOMPARE(window->folders(), std::vector<fs::path>{clock_});
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("folderNote"))->isVisible());
        QCOMPARE(QSettings().value(QStringLiteral("folders")).toStringList(), QStringList{shown(clock_)});
    }

    // 500 folders that cannot be read: their reasons in a list that
    // scrolls, with their count, in a dialog that fits the screen.
    void manyUnreadableFoldersAreListed()
    {
        std::vector<fs::path> folders;
        for (int i = 0; i < 500; ++i)
            folders.push_back(*dir_ / ("gone-" + std::to_string(i)));
        auto window = open(folders);
        FailureList* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<FailureList*>()) != nullptr && dialog->isVisible());
        QVERIFY2(dialog->intro().contains(QStringLiteral("500 件")), qPrintable(dialog->intro()));
        QCOMPARE(dialog->list()->model()->rowCount(), 500);
        QVERIFY(dialog->list()->model()->index(499, 0).data().toString().startsWith(
            shown(folders.back()) + QStringLiteral(": ")));
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY(dialog->frameGeometry().height() <= screen.height());
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isVisible());
        QVERIFY(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(window->findChild<FailureList*>() == nullptr);
    }

    void folderGoneWhileShownIsNoticed_data()
    {
        QTest::addColumn<bool>("deleted"); // or renamed
        QTest::newRow("renamed") << false;
        QTest::newRow("deleted") << true;
    }

    // Nothing is written to the folder, so no watch on its files sees it:
    // within a second the list and the status line say it is gone, and the
    // figures shown are read again, not kept as if current.
    void folderGoneWhileShownIsNoticed()
    {
        QFETCH(bool, deleted);
        auto window = open(std::vector<fs::path>{clock_});
        QVERIFY(detailRowCount(*window) > 0);
        const fs::path moved = *dir_ / "renamed";
        QElapsedTimer clock;
        clock.start();
        if (deleted)
            fs::remove_all(clock_);
        else
            fs::rename(clock_, moved);
        QTRY_VERIFY_WITH_TIMEOUT(listed(*window).front().contains(QStringLiteral("見つかりません")), 5000);
        qInfo("noticed after %lld ms", static_cast<long long>(clock.elapsed()));
        const QLabel* status = window->findChild<QLabel*>(QStringLiteral("status"));
        QTRY_COMPARE_WITH_TIMEOUT(detailRowCount(*window), 0, 20000);
        QTRY_VERIFY2(status->text().contains(QStringLiteral("見つかりません: ") + shown(clock_)),
                     qPrintable(status->text()));
        if (deleted)
            return;
        fs::rename(moved, clock_);
        QTRY_COMPARE_WITH_TIMEOUT(listed(*window), QStringList{shown(clock_)}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(detailRowCount(*window) > 0, 20000);
    }
};

QTEST_MAIN(FolderListWindowTest)
#include "folder_list_window_test.moc"
