// The records window while its 社員名簿 of a million rows is changed on disk
// under it (as a spreadsheet's save does): the longest pause of its event
// loop from the change until the new list is in use and shown, read by a
// 10 ms timer that measures its own lateness. The baseline is the same
// change to a list of a hundred rows, in the same run. Offscreen unless a
// platform is set.
//
//   stampora_bench_staff_list_window [--runs R] [--rows N] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/options.h"
#include "bench/pause_probe.h"
#include "records_ui/timesheet_window.h"
#include "records_ui/window_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace stampora::records_ui;

using stampora::bench::PauseProbe;
using stampora::bench::idle;

namespace {

namespace fs = std::filesystem;

// A list of `rows` rows; `name` tells one version from the next.
void writeList(const fs::path& file, int rows, const std::string& name)
{
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "社員番号,氏名,フリガナ,入社日,所属\r\n";
        for (int i = 0; i < rows; ++i)
            out << 1000000 + i << ',' << name << ",ヤマダ タロウ,2020/04/01,本店\r\n";
    }
    fs::rename(temporary, file);
}

struct Change {
    double pause = 0; // ms, the longest pause from the change until the list is shown
    double took = 0;  // ms from the change to the new list in use
};

Change change(TimesheetWindow& window, const fs::path& file, int rows, const std::string& name)
{
    PauseProbe probe;
    probe.start();
    QElapsedTimer took;
    took.start();
    writeList(file, rows, name);
    QEventLoop done;
    QObject::connect(&window.staff(), &StaffSource::changed, &done, &QEventLoop::quit);
    QTimer::singleShot(120000, &done, &QEventLoop::quit);
    done.exec();
    Change result;
    result.took = static_cast<double>(took.nsecsElapsed()) / 1e6;
    idle(1500); // the tab shows it and the sheets are made with the names
    result.pause = probe.stop();
    return result;
}

std::unique_ptr<TimesheetWindow> openOn(const fs::path& file, int rows)
{
    writeList(file, rows, "山田 太郎");
    QSettings().setValue(window_settings::staffFile, QString::fromStdString(file.string()));
    StartOptions none;
    none.folders = std::vector<fs::path>{};
    auto window = std::make_unique<TimesheetWindow>(none);
    QEventLoop done;
    QObject::connect(&window->staff(), &StaffSource::changed, &done, &QEventLoop::quit);
    window->show();
    if (window->staff().list() == nullptr)
        done.exec();
    idle(1000);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    int rows = 1000000;
    fs::path parent = fs::temp_directory_path();
    stampora::bench::programName = "stampora_bench_staff_list_window";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}, {"--rows", &rows}}, parent);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path scratch = stampora::bench::scratchFolder(parent);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((scratch / "config").string()));
    QApplication app(argc, argv);
    // Each run's line as it ends: a run that never ends still leaves the others.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("社員名簿 of %d rows changed under the window, %d runs; baseline: 100 rows\n", rows, runs);
    std::vector<double> pause, took, smallPause;
    for (const bool large : {true, false}) {
        const int count = large ? rows : 100;
        const fs::path file = scratch / (large ? "large.csv" : "small.csv");
        auto window = openOn(file, count);
        for (int run = 0; run < runs; ++run) {
            const Change c = change(*window, file, count, run % 2 == 0 ? "佐藤 花子" : "山田 太郎");
            (large ? pause : smallPause).push_back(c.pause);
            if (large)
                took.push_back(c.took);
            std::printf("  %d rows, run %d: new list in use after %8.1f ms, longest pause %7.1f ms\n",
                        count, run + 1, c.took, c.pause);
        }
    }
    const double worst = *std::max_element(pause.begin(), pause.end());
    std::printf("%-40s %10.1f ms   100 rows %6.1f ms   (goal < 100 ms: %s)\n",
                "median longest event-loop pause", stampora::bench::median(pause),
                stampora::bench::median(smallPause), worst < 100.0 ? "met in every run" : "NOT met");
    std::printf("%-40s %10.1f ms\n", "median time to the new list", stampora::bench::median(took));
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
