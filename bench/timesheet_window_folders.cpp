// The records window opening on thousands of remembered folders: the time
// its construction holds the window's thread, and until the first reading
// is shown (with the list of folders it cannot read) the longest pause of
// its event loop, read by a 10 ms timer that measures its own lateness.
// The baseline is the same window opening on one such folder, in the same
// run. The folders are of two kinds: paths that do not exist, and empty
// folders (no record files). Offscreen unless a platform is set.
//
//   stampora_bench_timesheet_window_folders [--runs R] [--folders N] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/options.h"
#include "bench/pause_probe.h"
#include "records_ui/timesheet_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace stampora::records_ui;

using stampora::bench::PauseProbe;
using stampora::bench::idle;

namespace {

namespace fs = std::filesystem;

struct Opening {
    double construction = 0; // ms the constructor held the thread
    double pause = 0;        // ms, the longest pause after it until shown and settled
    double shown = 0;        // ms from the start to the first reading shown
};

Opening open(const QStringList& folders)
{
    QSettings().setValue(QStringLiteral("folders"), folders);
    PauseProbe probe;
    QElapsedTimer took;
    took.start();
    StartOptions remembered;
    TimesheetWindow window(remembered);
    Opening opening;
    opening.construction = static_cast<double>(took.nsecsElapsed()) / 1e6;
    probe.start();
    QEventLoop done;
    QObject::connect(&window, &TimesheetWindow::shown, &done, &QEventLoop::quit);
    window.show();
    done.exec();
    opening.shown = static_cast<double>(took.nsecsElapsed()) / 1e6;
    idle(1500); // the list of failures laid out, and the folders looked at twice
    opening.pause = probe.stop();
    return opening;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    int count = 20000;
    fs::path parent = fs::temp_directory_path();
    stampora::bench::programName = "stampora_bench_timesheet_window_folders";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}, {"--folders", &count}}, parent);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path scratch = stampora::bench::scratchFolder(parent);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((scratch / "config").string()));
    QApplication app(argc, argv);

    QStringList missing;
    QStringList empty;
    for (int i = 0; i < count; ++i) {
        const fs::path gone = scratch / "gone" / std::to_string(i);
        const fs::path folder = scratch / "empty" / std::to_string(i);
        fs::create_directories(folder);
        missing << QString::fromStdString(gone.string());
        empty << QString::fromStdString(folder.string());
    }
    std::printf("%d remembered folders, %d runs; baseline: one folder of the kind\n", count, runs);
    for (const auto& [what, list] : {std::pair{"paths that do not exist", missing},
                                     std::pair{"empty folders", empty}}) {
        std::vector<double> construction, pause, shown, oneConstruction, onePause;
        for (int run = 0; run < runs; ++run) {
            const Opening many = open(list);
            const Opening one = open(list.mid(0, 1));
            construction.push_back(many.construction);
            pause.push_back(many.pause);
            shown.push_back(many.shown);
            oneConstruction.push_back(one.construction);
            onePause.push_back(one.pause);
            std::printf("  %s, run %d: constructed in %7.1f ms, shown after %8.1f ms, "
                        "longest pause %7.1f ms (one folder: %5.1f ms, %5.1f ms)\n",
                        what, run + 1, many.construction, many.shown, many.pause,
                        one.construction, one.pause);
        }
        const double worst = std::max(*std::max_element(construction.begin(), construction.end()),
                                      *std::max_element(pause.begin(), pause.end()));
        std::printf("%s:\n", what);
        std::printf("%-40s %10.1f ms   one folder %6.1f ms\n", "  median construction",
                    stampora::bench::median(construction), stampora::bench::median(oneConstruction));
        std::printf("%-40s %10.1f ms   one folder %6.1f ms   (goal < 100 ms: %s)\n",
                    "  median longest event-loop pause", stampora::bench::median(pause),
                    stampora::bench::median(onePause),
                    worst < 100.0 ? "met in every run" : "NOT met");
        std::printf("%-40s %10.1f ms\n", "  median time to show", stampora::bench::median(shown));
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
