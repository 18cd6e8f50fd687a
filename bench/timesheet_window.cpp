// How the records window copes with a big folder: the time from asking for
// a folder of three copies of a million lines each to the window showing
// its timesheet, and meanwhile the longest pause of the window's event
// loop, read by a 10 ms timer that measures its own lateness. The baseline
// is the same timer on the same window left idle for as long, in the same
// run. The same for the longest period the window reads, a century, and for
// a folder of as many empty lines a copy, each a bad line for 確認. Offscreen
// unless a platform is set.
//
//   stampora_bench_timesheet_window [--runs R] [--lines N] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/generated_records.h"
#include "bench/options.h"
#include "bench/pause_probe.h"
#include "core/record_journal.h"
#include "records_ui/timesheet_window.h"

#include <QApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace stampora::records_ui;

using stampora::bench::PauseProbe;
using stampora::bench::idle;

namespace {

namespace fs = std::filesystem;
using stampora::bench::die;

struct Period {
    const char* what;
    std::optional<QDate> month;
    QDate from;
    QDate to;
    bool malformed = false; // the folder of empty lines
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    int lines = 1000000;
    fs::path parent = fs::temp_directory_path();
    stampora::bench::programName = "stampora_bench_timesheet_window";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}, {"--lines", &lines}}, parent);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path scratch = stampora::bench::scratchFolder(parent);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((scratch / "config").string()));
    QApplication app(argc, argv);

    const fs::path folder = scratch / "records";
    fs::create_directory(folder);
    double inputMiB = 0;
    {
        const std::string bytes = stampora::bench::generateLines(lines);
        for (const std::string_view name : stampora::recordFileNames) {
            std::ofstream out(folder / name, std::ios::binary);
            out << bytes;
            if (!out)
                die("cannot write", (folder / name).string());
            inputMiB += static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        }
    }
    std::printf("%d lines in each of the 3 files, %.1f MiB in all, %d runs\n", lines, inputMiB, runs);
    const fs::path malformed = scratch / "malformed";
    fs::create_directory(malformed);
    {
        std::string bytes;
        for (int n = 0; n < lines; ++n)
            bytes += "\r\n";
        for (const std::string_view name : stampora::recordFileNames) {
            std::ofstream out(malformed / name, std::ios::binary);
            out << bytes;
            if (!out)
                die("cannot write", (malformed / name).string());
        }
    }

    StartOptions options;
    options.folders = std::vector<fs::path>{};
    options.month = QDate(2003, 3, 1);
    TimesheetWindow window(options);
    window.show();
    idle(500);

    PauseProbe probe;
    const Period periods[] = {
        {"a month (2003-03)", QDate(2003, 3, 1), {}, {}},
        {"every day (2003 to 2006)", std::nullopt, QDate(2003, 1, 1), QDate(2006, 12, 31)},
        {"a century (1927 to 2026)", std::nullopt, QDate(1927, 1, 1), QDate(2026, 12, 31)},
        {"empty lines only, a month", QDate(2003, 3, 1), {}, {}, true},
    };
    for (const Period& period : periods) {
        std::vector<double> shown;
        std::vector<double> pauses;
        std::vector<double> idlePauses;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            // From nothing shown to the folder's timesheet shown.
            window.setFolders({});
            if (period.month) {
                window.findChild<QRadioButton*>(QStringLiteral("monthChoice"))->setChecked(true);
                window.findChild<QDateEdit*>(QStringLiteral("month"))->setDate(*period.month);
            } else {
                window.findChild<QRadioButton*>(QStringLiteral("rangeChoice"))->setChecked(true);
                window.findChild<QDateEdit*>(QStringLiteral("from"))->setDate(period.from);
                window.findChild<QDateEdit*>(QStringLiteral("to"))->setDate(period.to);
            }
            QEventLoop settled;
            QObject::connect(&window, &TimesheetWindow::shown, &settled, &QEventLoop::quit);
            settled.exec();
            idle(200);

            QEventLoop done;
            QObject::connect(&window, &TimesheetWindow::shown, &done, &QEventLoop::quit);
            QElapsedTimer took;
            probe.start();
            took.start();
            window.setFolders({period.malformed ? malformed : folder});
            done.exec();
            const double ms = static_cast<double>(took.nsecsElapsed()) / 1e6;
            idle(100); // a repaint after the models changed counts too
            pauses.push_back(probe.stop());
            shown.push_back(ms);
            rows = window.reading()->sheet ? static_cast<int>(window.reading()->sheet->rows.size()) : 0;

            // The same stretch of time with the window idle.
            probe.start();
            idle(static_cast<int>(ms) + 100);
            idlePauses.push_back(probe.stop());
            std::printf("  %s, run %d: shown after %8.1f ms, longest pause %6.1f ms (idle %5.1f ms)\n",
                        period.what, run + 1, ms, pauses.back(), idlePauses.back());
        }
        std::printf("%s: %d rows in 明細\n", period.what, rows);
        std::printf("%-40s %10.1f ms\n", "  median time to show", stampora::bench::median(shown));
        std::printf("%-40s %10.1f ms   idle baseline %6.1f ms   (goal < 100 ms: %s)\n",
                    "  median longest event-loop pause", stampora::bench::median(pauses),
                    stampora::bench::median(idlePauses),
                    *std::max_element(pauses.begin(), pauses.end()) < 100.0 ? "met in every run"
                                                                            : "NOT met");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory %.1f MiB (input %.1f MiB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0, inputMiB);

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
