// Draws the records window as a clerk sees it and saves it as a PNG: the
// sample workplace's November 2026 with a torn line and a copy difference,
// the 明細 tab (or the one given) in front; with "faults", 明細 of 0007
// at its month's end, where a row to correct follows rows with a notice.
// Given a .pdf, writes the 出勤簿 of the same month instead, to look at.
//
//   timesheet_shot OUT.png [TAB|faults]   (scripts/screenshot runs it under Xvfb)
//   timesheet_shot OUT.png TAB FOLDER      the same window over a folder of one's own
//   timesheet_shot OUT.pdf
//
// For the end-to-end test, it also writes the sample month with its faults
// into a folder, without Qt:
//
//   timesheet_shot --sample FOLDER YYYY-MM
#include "records_pages/book_pages.h"
#include "records/base/calendar.h"
#include "records/front/folder_reading.h"
#include "tests/support/sample_workplace.h"
#include "records_ui/japanese_texts.h"
#include "records_ui/timesheet_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <string>
#include <string_view>

using namespace stampora::records_ui;

namespace {

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::string_view(argv[1]) == "--sample") {
        const std::string month = argv[3];
        stampora::testing::writeSampleMonth(argv[2], std::stoi(month.substr(0, 4)),
                                            std::stoi(month.substr(5, 2)), true);
        return 0;
    }
    // Nothing remembered from the user's own use of the window.
    const stampora::testing::TempDir home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    QApplication app(argc, argv);
    speakJapanese(app);
    if (argc < 2) {
        std::fputs("usage: timesheet_shot OUT.png [TAB]\n", stderr);
        return 2;
    }
    std::filesystem::path folder = home / "clock";
    std::filesystem::create_directory(folder);
    stampora::testing::writeSampleMonth(folder, 2026, 11, true);
    if (argc > 3)
        folder = argv[3];

    const QString out = QString::fromLocal8Bit(argv[1]);
    if (out.endsWith(QLatin1String(".pdf"))) {
        const auto reading = stampora::records::readTimesheet(
            {folder}, stampora::records::monthRange(2026, 11), {});
        stampora::pages::saveBooksPdf(*reading->sheet, out.toStdString(), {folder});
        return 0;
    }

    StartOptions options;
    options.folders = std::vector<std::filesystem::path>{folder};
    options.month = QDate(2026, 11, 1);
    TimesheetWindow window(options);
    QEventLoop shown;
    QObject::connect(&window, &TimesheetWindow::shown, &shown, &QEventLoop::quit);
    window.show();
    shown.exec();
    auto* detail = window.findChild<QTableView*>(QStringLiteral("明細"));
    if (argc > 2 && std::string_view(argv[2]) == "faults") {
        window.findChild<QLineEdit*>(QStringLiteral("numberFilter"))->setText(QStringLiteral("0007"));
        settle(100);
        detail->scrollToBottom();
        detail->resizeColumnToContents(detail->model()->columnCount() - 1);
    } else if (argc > 2) {
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("sheets"));
        tabs->setCurrentIndex(QString::fromLocal8Bit(argv[2]).toInt());
    }
    detail->setFocus();
    settle(300);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "timesheet_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
