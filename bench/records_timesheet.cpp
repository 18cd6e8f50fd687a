// Timesheet throughput: stampora-records writing the CSV timesheet of a
// generated record folder of a million lines, against `iconv -f CP932 -t
// UTF-8` decoding the same three files, the least any reader of them must
// do. What each side writes: iconv its UTF-8 to /dev/null, so the baseline
// is the decoding alone; stampora-records its CSV with `-o FILE.csv` to a
// file in the scratch folder, on the same disk as the records, written,
// synced and renamed into place as a user's timesheet is. Both run as
// programs, alternating within each run so that any load from elsewhere
// hits both; the peak resident memory of each comes from the kernel's
// account of the finished child. Two folders: the three copies alike, as
// clocks leave them, and copies that differ after failed records, each
// backup missing a line. And the same timesheet with a 社員名簿 of 10,000
// employees (the folder's numbers among them, as the clock writes them),
// against the run without it: a list may cost at most 5 % more.
//
//   stampora_bench_records [--runs R] [--lines N] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/generated_records.h"
#include "bench/options.h"
#include "core/record_journal.h"
#include "core/record_line.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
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

void writeFile(const fs::path& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()
        || std::fclose(file) != 0)
        die("cannot write", path.string());
}

struct Measured {
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the program with its standard output going to /dev/null. The
// timesheet of copies that differ is written with a warning: status 1.
Measured runOnce(const std::vector<std::string>& args, int worstStatus = 0)
{
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed", std::strerror(errno));
    if (pid == 0) {
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::dup2(fd, 1) < 0)
            ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        die("wait failed", std::strerror(errno));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > worstStatus)
        die("a run failed", args[0] + " exited with " + std::to_string(WEXITSTATUS(status)));
    return {elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// A 社員名簿 of `count` employees: the generated folder's numbers, exactly
// as its clock writes them, then more, each with a name, a フリガナ and a 入社日.
std::string staffList(int count)
{
    std::string csv = "\xEF\xBB\xBF社員番号,氏名,フリガナ,入社日,退職日\r\n";
    for (int e = 0; e < count; ++e) {
        std::string number = std::to_string(e);
        if (e < 500 && e % 7 == 0)
            number.insert(0, 1, '0'); // as generateLines writes it
        csv += number + ",社員 " + std::to_string(e) + ",シャイン " + std::to_string(e)
            + ",2000/04/01,\r\n";
    }
    return csv;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int lines = 1000000;
    fs::path parent = fs::temp_directory_path();
    stampora::bench::programName = "stampora_bench_records";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}, {"--lines", &lines}}, parent);

    const fs::path scratch = stampora::bench::scratchFolder(parent);
    const fs::path staff = scratch / "staff.csv";
    writeFile(staff, staffList(10000));
    // A backup without the line at `fraction` of the file: a record whose
    // append failed there.
    const auto without = [](const std::string& bytes, double fraction) {
        std::size_t at = bytes.find("\r\n", static_cast<std::size_t>(
                                                 static_cast<double>(bytes.size()) * fraction));
        at += 2;
        const std::size_t end = bytes.find("\r\n", at) + 2;
        return bytes.substr(0, at) + bytes.substr(end);
    };
    struct Folder {
        const char* what;
        bool differ;
    };
    const Folder folders[] = {{"copies alike", false}, {"copies differ", true}};

    for (const Folder& f : folders) {
        const fs::path folder = scratch / "records";
        fs::create_directory(folder);
        {
            // Written, then freed: the children's peak memory counts what
            // this process holds when it forks them.
            const std::string bytes = stampora::bench::generateLines(lines);
            writeFile(folder / "stampora.dat", bytes);
            writeFile(folder / "stampora.bak", f.differ ? without(bytes, 0.4) : bytes);
            writeFile(folder / "stampora.bak1", f.differ ? without(bytes, 0.7) : bytes);
        }
        double inputMiB = 0;
        std::vector<std::string> iconvArgs{"iconv", "-f", "CP932", "-t", "UTF-8"};
        for (const std::string_view name : stampora::recordFileNames) {
            inputMiB += static_cast<double>(fs::file_size(folder / name)) / (1024.0 * 1024.0);
            iconvArgs.push_back((folder / name).string());
        }
        // Its warnings about the differing copies are expected here.
        const std::vector<std::string> toolArgs{"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null",
                                                STAMPORA_RECORDS_PROGRAM, "timesheet",
                                                folder.string(), "-o",
                                                (scratch / "timesheet.csv").string()};
        std::vector<std::string> staffedArgs = toolArgs;
        staffedArgs.insert(staffedArgs.end(), {"--staff", staff.string()});
        std::printf("\n%s: %d lines in each of the 3 files, %.1f MiB in all, %d runs\n", f.what,
                    lines, inputMiB, runs);

        // Warm-up: both read the files once, so both find them in the page cache.
        runOnce(toolArgs, 1);
        runOnce(iconvArgs);

        std::vector<double> toolTimes;
        std::vector<double> iconvTimes;
        std::vector<double> ratios;
        std::vector<double> staffedTimes;
        double toolPeak = 0;
        double iconvPeak = 0;
        for (int run = 0; run < runs; ++run) {
            Measured tool;
            Measured iconv;
            Measured staffed;
            if (run % 2 == 0) {
                tool = runOnce(toolArgs, 1);
                staffed = runOnce(staffedArgs, 1);
                iconv = runOnce(iconvArgs);
            } else {
                iconv = runOnce(iconvArgs);
                staffed = runOnce(staffedArgs, 1);
                tool = runOnce(toolArgs, 1);
            }
            staffedTimes.push_back(staffed.seconds * 1000.0);
            toolTimes.push_back(tool.seconds * 1000.0);
            iconvTimes.push_back(iconv.seconds * 1000.0);
            ratios.push_back(tool.seconds / iconv.seconds);
            toolPeak = std::max(toolPeak, tool.peakMiB);
            iconvPeak = std::max(iconvPeak, iconv.peakMiB);
            std::printf("  run %d: timesheet %8.1f ms   iconv %8.1f ms   ratio %.2fx   "
                        "with the list %8.1f ms\n",
                        run + 1, tool.seconds * 1000.0, iconv.seconds * 1000.0,
                        tool.seconds / iconv.seconds, staffed.seconds * 1000.0);
        }
        std::printf("median of %d runs:\n", runs);
        stampora::bench::printFigure("timesheet to CSV", "ms", toolTimes, iconvTimes, 3.0);
        stampora::bench::printFigure("with a 社員名簿 of 10,000", "ms", staffedTimes, toolTimes, 1.05);
        const double ownRatio = stampora::bench::median(ratios);
        std::printf("%-28s %47s ratio %.2fx   (goal <= 3.00x: %s)\n", "median of the runs' ratios",
                    "", ownRatio, ownRatio <= 3.0 ? "met" : "NOT met");
        const double memoryRatio = toolPeak / inputMiB;
        std::printf("%-28s %10.1f MiB  input %10.1f MiB   ratio %.2fx   (goal <= 3.00x: %s)   "
                    "iconv's peak %.1f MiB\n",
                    "peak resident memory", toolPeak, inputMiB, memoryRatio,
                    memoryRatio <= 3.0 ? "met" : "NOT met", iconvPeak);
        fs::remove_all(folder);
    }

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
