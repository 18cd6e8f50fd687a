// Clock accuracy: runs the real window on the current Qt platform (offscreen
// unless told otherwise) and measures, for each tick, how long after the true
// second boundary of the system clock the seconds label shows the new second,
// and whether a second was ever skipped or shown twice. The baseline, in the
// same run, is a plain free-running 1000 ms QTimer showing the seconds.
//
//   stampora_bench_clock [SECONDS]      (default 30)
#include "ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace stampora::ui;

namespace {

using std::chrono::system_clock;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The ticks of one clock: when each came after its second boundary, and which
// second it showed.
struct Ticks {
    std::vector<double> delays;
    std::vector<int> shown;

    void add(system_clock::time_point at, int second)
    {
        const auto sinceSecond = at.time_since_epoch() % std::chrono::seconds(1);
        delays.push_back(std::chrono::duration<double, std::milli>(sinceSecond).count());
        shown.push_back(second);
    }

    void print(const char* name) const
    {
        int skipped = 0;
        int repeated = 0;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const int step = (shown[i] - shown[i - 1] + 60) % 60;
            if (step == 0)
                ++repeated;
            else if (step > 1)
                skipped += step - 1;
        }
        // A tick that fired just before its boundary shows as a delay near 1000 ms.
        std::printf("%-22s %3zu ticks   after the second: p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms"
                    "   skipped %d  repeated %d\n",
                    name, delays.size(), percentile(delays, 0.5), percentile(delays, 0.99),
                    delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()),
                    skipped, repeated);
    }

    bool meetsGoal() const
    {
        for (std::size_t i = 1; i < shown.size(); ++i)
            if ((shown[i] - shown[i - 1] + 60) % 60 != 1)
                return false;
        return !delays.empty() && percentile(delays, 0.99) <= 5.0;
    }
};

int secondOf(system_clock::time_point at)
{
    return stampora::localDateTime(system_clock::to_time_t(at)).second;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QApplication app(argc, argv);
    const stampora::Clock clock;
    MainWindow window(clock, stampora::RecordJournal(std::filesystem::temp_directory_path()));
    window.show();

    Ticks windowTicks;
    // Connected after the window's own slot, so it runs right after the tick
    // has set the labels.
    QObject::connect(window.Timer1, &QTimer::timeout, &window, [&] {
        windowTicks.add(system_clock::now(), window.Label8->text().toInt());
    });

    Ticks freeRunning;
    QTimer baseline;
    baseline.setInterval(1000);
    QObject::connect(&baseline, &QTimer::timeout, &baseline, [&] {
        const auto now = system_clock::now();
        freeRunning.add(now, secondOf(now));
    });
    baseline.start();

    QTimer::singleShot(std::chrono::seconds(seconds) + std::chrono::milliseconds(500), &app,
                       &QApplication::quit);
    app.exec();

    std::printf("clock accuracy over %d s on the %s platform\n", seconds,
                qPrintable(QGuiApplication::platformName()));
    windowTicks.print("stampora Timer1");
    freeRunning.print("baseline 1000 ms timer");
    std::printf("goal: p99 <= 5 ms, no second skipped or repeated: %s\n",
                windowTicks.meetsGoal() ? "met" : "NOT met");
    return 0;
}
