// Start-up time and peak memory of the attendance window against a bare
// QWidget of the same size: each is started as a fresh process several times,
// timed from just before the spawn until the window is exposed, and its peak
// resident memory is read from the kernel when it exits.
//
//   stampora_bench_startup [RUNS]       (default 9)
#include "bench/figures.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stampora::ui;

extern char** environ;

namespace {

long long monotonicNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The child: shows one window, prints the moment it is exposed, and ends.
int child(const std::string& kind, int argc, char** argv)
{
    QApplication app(argc, argv);
    const stampora::Clock clock;
    QWidget* shown = nullptr;
    MainWindow* window = nullptr;
    QWidget bare;
    if (kind == "window") {
        window = new MainWindow(clock, stampora::RecordJournal(std::filesystem::temp_directory_path()));
        shown = window;
    } else {
        bare.resize(694, 423);
        shown = &bare;
    }
    // The toolkit's own price of drawing any Japanese text: the font
    // database, the font files and their glyphs.
    QLabel text(QStringLiteral("2003/02/15 (土) 08:59"), &bare);
    if (kind == "text") {
        QFont font;
        font.setFamilies({QStringLiteral("IPAGothic")});
        font.setPointSizeF(72);
        text.setFont(font);
    } else {
        text.hide();
    }
    shown->show();
    while (shown->windowHandle() == nullptr || !shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    std::printf("%lld\n", monotonicNanoseconds());
    std::fflush(stdout);
    delete window;
    return 0;
}

struct Run {
    double milliseconds = 0;
    double residentMiB = 0;
};

Run spawnChild(const char* self, const char* kind)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char childFlag[] = "--child";
    std::string kindText = kind;
    char* args[] = {const_cast<char*>(self), childFlag, kindText.data(), nullptr};

    const long long start = monotonicNanoseconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char buffer[64];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        std::fprintf(stderr, "the %s child failed\n", kind);
        std::exit(1);
    }
    const long long exposed = std::atoll(output.c_str());
    return {static_cast<double>(exposed - start) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> windowMs, bareMs, textMs, windowMiB, bareMiB, textMiB;
    // Alternate the kinds so that a slow moment of the machine hits all alike.
    for (int i = 0; i < runs; ++i) {
        const Run w = spawnChild(argv[0], "window");
        const Run b = spawnChild(argv[0], "bare");
        const Run t = spawnChild(argv[0], "text");
        windowMs.push_back(w.milliseconds);
        windowMiB.push_back(w.residentMiB);
        bareMs.push_back(b.milliseconds);
        bareMiB.push_back(b.residentMiB);
        textMs.push_back(t.milliseconds);
        textMiB.push_back(t.residentMiB);
    }
    std::printf("start-up against a bare QWidget, median of %d runs on the %s platform\n", runs,
                std::getenv("QT_QPA_PLATFORM"));
    stampora::bench::printFigure("time to window shown", "ms", windowMs, bareMs, 1.2);
    stampora::bench::printFigure("peak resident memory", "MiB", windowMiB, bareMiB, 1.2);
    std::printf("the same QWidget with one label of Japanese text in IPAGothic as the baseline\n");
    stampora::bench::printFigure("time to window shown", "ms", windowMs, textMs, 1.2);
    stampora::bench::printFigure("peak resident memory", "MiB", windowMiB, textMiB, 1.2);
    return 0;
}
