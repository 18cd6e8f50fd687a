// The workbook of a large workplace: stampora-records writing the .xlsx of
// a month for 2,000 and for 10,000 employees (a 出勤簿 sheet each), under
// the usual limit of 1,024 open files. The baseline is the 2,000: ten
// thousand may take at most 6 times as long, time that grows in proportion
// to the employees (with 5 times as many) and no faster. Peak resident
// memory of each, from the kernel's account of the finished child, against
// the three record files' size: at most 3 times it plus 64 MiB. The runs
// alternate, so that any load from elsewhere hits both.
//
//   stampora_bench_workbook [--runs R] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/options.h"
#include "core/record_journal.h"
#include "core/record_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using stampora::bench::die;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `employees` in at 09:00 and out at 18:00 on each of February 2024's first
// 28 days, in time order as the clock writes them.
void writeFolder(const fs::path& folder, int employees)
{
    std::string bytes;
    for (int day = 1; day <= 28; ++day) {
        for (const auto& [hour, status] : {std::pair{"09", "出勤"}, {"18", "退勤"}}) {
            for (int e = 1; e <= employees; ++e) {
                char at[32];
                std::snprintf(at, sizeof at, "2024/02/%02d %s:%02d", day, hour, e % 60);
                bytes += stampora::recordLine({std::to_string(e), at, status});
            }
        }
    }
    fs::create_directories(folder);
    for (const std::string_view name : stampora::recordFileNames) {
        FILE* file = std::fopen((folder / name).c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()
            || std::fclose(file) != 0)
            die("cannot write", (folder / name).string());
    }
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; // user and system: steadier than the clock on a loaded machine
    double peakMiB = 0;
};

Measured writeWorkbook(const fs::path& folder, const fs::path& output)
{
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed", std::strerror(errno));
    if (pid == 0) {
        const rlimit files{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::execl(STAMPORA_RECORDS_PROGRAM, STAMPORA_RECORDS_PROGRAM, "timesheet", folder.c_str(),
                "-o", output.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        die("wait failed", std::strerror(errno));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("a run failed", folder.string());
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double inputMiB(const fs::path& folder)
{
    double size = 0;
    for (const std::string_view name : stampora::recordFileNames)
        size += static_cast<double>(fs::file_size(folder / name)) / (1024.0 * 1024.0);
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    fs::path parent = fs::temp_directory_path();
    stampora::bench::programName = "stampora_bench_workbook";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}}, parent);

    const fs::path scratch = stampora::bench::scratchFolder(parent);
    const fs::path small = scratch / "2000";
    const fs::path large = scratch / "10000";
    writeFolder(small, 2000);
    writeFolder(large, 10000);
    const fs::path output = scratch / "timesheet.xlsx";
    std::printf("a month's workbook, 2,000 employees (%.1f MiB of records) and 10,000 (%.1f MiB), "
                "%d runs, at most 1,024 open files\n",
                inputMiB(small), inputMiB(large), runs);

    writeWorkbook(small, output); // warm-up: both folders in the page cache
    writeWorkbook(large, output);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    std::vector<double> smallCpu;
    std::vector<double> largeCpu;
    Measured smallPeak;
    Measured largePeak;
    for (int run = 0; run < runs; ++run) {
        const bool first = run % 2 == 0;
        const Measured a = writeWorkbook(first ? small : large, output);
        const Measured b = writeWorkbook(first ? large : small, output);
        const Measured& s = first ? a : b;
        const Measured& l = first ? b : a;
        smallTimes.push_back(s.seconds * 1000.0);
        largeTimes.push_back(l.seconds * 1000.0);
        smallCpu.push_back(s.cpuSeconds * 1000.0);
        largeCpu.push_back(l.cpuSeconds * 1000.0);
        smallPeak.peakMiB = std::max(smallPeak.peakMiB, s.peakMiB);
        largePeak.peakMiB = std::max(largePeak.peakMiB, l.peakMiB);
        std::printf("  run %d: 2,000 %8.1f ms (CPU %8.1f ms)   10,000 %8.1f ms (CPU %8.1f ms)\n",
                    run + 1, smallTimes.back(), smallCpu.back(), largeTimes.back(),
                    largeCpu.back());
    }
    std::printf("median of %d runs:\n", runs);
    stampora::bench::printFigure("10,000 against 2,000", "ms", largeTimes, smallTimes, 6.0);
    stampora::bench::printFigure("the same in CPU time", "ms", largeCpu, smallCpu, 6.0);
    for (const auto& [what, folder, peak] :
         {std::tuple{"peak memory, 2,000", small, smallPeak.peakMiB},
          std::tuple{"peak memory, 10,000", large, largePeak.peakMiB}}) {
        const double input = inputMiB(folder);
        const double bound = 3 * input + 64;
        std::printf("%-28s %10.1f MiB  input %10.1f MiB   bound 3 × input + 64 = %.1f MiB (%s)\n",
                    what, peak, input, bound, peak <= bound ? "met" : "NOT met");
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
