// Timesheet throughput: stampora-records writing the CSV timesheet of a
// generated record folder of a million lines, against `iconv -f CP932 -t
// UTF-8` decoding the same three files, the least any reader of them must
// do. What each side writes: iconv its UTF-8 to /dev/null, so the baseline
// is the decoding alone; stampora-records its CSV with `-o FILE.csv` to a
// file in the scratch folder, on the same disk as the records, written,
// synced and renamed into place as a user's timesheet is. Both run as
// programs, alternating within each run so that any load from elsewhere
// hits both; the CPU time and the peak resident memory of each come from
// the kernel's account of the finished child. The CPU time is printed
// beside the wall clock: on a machine shared with builds it swings far
// less. Three folders: the three copies alike, as
// clocks leave them; copies that differ after failed records, each backup
// missing a line; and each backup missing a different 1 % of the lines,
// spread through the file, as clocks sharing a folder or a failing disk
// leave them. Then the copies alike with a corrections file of 1,000 lines
// (500 stamps moved by a minute: a 取消 and a 追加 each) against the same
// folder read with --no-corrections, alternating likewise. And each
// timesheet with a 社員名簿 of 10,000 employees (the folder's numbers among
// them, as the clock writes them), against the run without it: a list may
// cost at most 5 % more. Last, the peak resident memory of check and of the
// timesheet on three copies of a million empty lines each, nothing but bad
// lines, against the bound on it: three times the input and 64 MiB.
//
//   stampora_bench_records [--runs R] [--lines N] [--dir FOLDER]
#include "bench/figures.h"
#include "bench/generated_records.h"
#include "bench/options.h"
#include "core/record_journal.h"
#include "core/record_line.h"
#include "records/corrections/corrections_append.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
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
    double cpuSeconds = 0; // user and system: steadier than the wall clock on a loaded machine
    double peakMiB = 0;
};

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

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
    return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The peak memory of check and of the timesheet on three copies of `lines`
// empty lines each, against the input's size: bad lines past the first
// 1,000 of a copy are counted, not kept.
void malformedLinesMemory(const fs::path& scratch, int lines, int runs)
{
    const fs::path folder = scratch / "malformed";
    fs::create_directory(folder);
    {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(lines) * 2);
        for (int n = 0; n < lines; ++n)
            bytes += "\r\n";
        for (const std::string_view name : stampora::recordFileNames)
            writeFile(folder / name, bytes);
    }
    const double inputMiB = 3.0 * 2 * lines / (1024.0 * 1024.0);
    const double bound = 3 * inputMiB + 64;
    std::printf("\nmalformed lines: %d empty lines in each of the 3 files, %.1f MiB in all, %d runs\n",
                lines, inputMiB, runs);
    const auto quiet = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null",
                                   STAMPORA_RECORDS_PROGRAM});
        return args;
    };
    const std::vector<std::string> check = quiet({"check", folder.string()});
    const std::vector<std::string> sheet =
        quiet({"timesheet", folder.string(), "-o", (scratch / "malformed.csv").string()});
    for (const auto& [what, args] : {std::pair{"check", check}, std::pair{"timesheet", sheet}}) {
        std::vector<double> peaks;
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            const Measured m = runOnce(args, 1);
            peaks.push_back(m.peakMiB);
            times.push_back(m.seconds * 1000.0);
        }
        const double peak = stampora::bench::median(peaks);
        std::printf("%-28s %10.1f MiB  input %10.1f MiB   ratio %.2fx   (goal <= 3x + 64 MiB "
                    "= %.1f MiB: %s)   %.1f ms\n",
                    (std::string(what) + " peak memory").c_str(), peak, inputMiB, peak / inputMiB,
                    bound, peak <= bound ? "met" : "NOT met", stampora::bench::median(times));
    }
    // A child's peak counts the pages of this process it was forked from.
    rusage own{};
    ::getrusage(RUSAGE_SELF, &own);
    std::printf("%-28s %10.1f MiB, counted in each child's peak above\n", "this benchmark's own peak",
                static_cast<double>(own.ru_maxrss) / 1024.0);
    fs::remove_all(folder);
}

// 500 of the folder's stamps, spread over it, each moved a minute later.
stampora::records::CorrectionBatch movedStamps(const std::string& bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at) + 2;
        lines.emplace_back(bytes.data() + at, end - at);
        at = end;
    }
    std::vector<stampora::records::CorrectionLine> changes;
    const std::size_t stride = std::max<std::size_t>(lines.size() / 500, 1);
    for (std::size_t i = 0; i < lines.size() && changes.size() < 1000; i += stride) {
        const stampora::ParsedLine parsed = stampora::parseRecordLine(lines[i]);
        if (parsed.fault != stampora::LineFault::None || !parsed.kind)
            continue;
        stampora::StampRecord later = parsed.record;
        // "YYYY/MM/DD HH:MM": a minute later within the hour, or earlier.
        char& last = later.stampedAt.back();
        last = last == '9' ? '8' : static_cast<char>(last + 1);
        for (auto& line : stampora::records::changeOfStamp(parsed.record, later))
            changes.push_back(std::move(line));
    }
    return stampora::records::correctionBatch("bench", "moved a minute", std::move(changes));
}

// With its corrections against --no-corrections, on the folder of copies alike.
void compareCorrections(const fs::path& scratch, int lines, int runs)
{
    const fs::path folder = scratch / "records";
    fs::create_directory(folder);
    {
        const std::string bytes = stampora::bench::generateLines(lines);
        for (const std::string_view name : stampora::recordFileNames)
            writeFile(folder / name, bytes);
        stampora::records::appendCorrections(folder, movedStamps(bytes));
    }
    const auto args = [&](bool corrections) {
        std::vector<std::string> a{STAMPORA_RECORDS_PROGRAM, "timesheet", folder.string(), "-o",
                                   (scratch / "timesheet.csv").string()};
        if (!corrections)
            a.push_back("--no-corrections");
        return a;
    };
    std::printf("\ncorrections: the copies alike, %d lines each, with 1000 corrections against "
                "--no-corrections, %d runs\n", lines, runs);
    runOnce(args(true));
    runOnce(args(false));
    std::vector<double> with;
    std::vector<double> without;
    for (int run = 0; run < runs; ++run) {
        const bool first = run % 2 == 0;
        const Measured a = runOnce(args(first));
        const Measured b = runOnce(args(!first));
        with.push_back((first ? a : b).seconds * 1000.0);
        without.push_back((first ? b : a).seconds * 1000.0);
        std::printf("  run %d: with corrections %8.1f ms   without %8.1f ms\n", run + 1,
                    with.back(), without.back());
    }
    std::printf("median of %d runs:\n", runs);
    stampora::bench::printFigure("timesheet with corrections", "ms", with, without, 1.10);
    fs::remove_all(folder);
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
    // Each backup without a line drawn one time in a hundred, a different
    // draw for each: the shape failures spread through a file leave.
    const auto scattered = [](const std::string& bytes, unsigned draw) {
        std::mt19937 random(7);
        std::string kept;
        kept.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", at) + 2;
            if (random() % 100 != draw)
                kept.append(bytes, at, end - at);
            at = end;
        }
        return kept;
    };
    enum class Shape { Alike, OneLine, Scattered };
    struct Folder {
        const char* what;
        Shape shape;
    };
    const Folder folders[] = {{"copies alike", Shape::Alike},
                              {"copies differ, each backup missing one line", Shape::OneLine},
                              {"copies differ, each backup missing another 1 % of the lines",
                               Shape::Scattered}};
    constexpr double goal = 1.3;
    struct Summary {
        const char* what;
        double time;   // the medians' ratio against iconv
        double cpu;    // the same of the CPU time
        double memory; // the peak against the input
    };
    std::vector<Summary> summary;

    for (const Folder& f : folders) {
        const fs::path folder = scratch / "records";
        fs::create_directory(folder);
        {
            // Written, then freed: the children's peak memory counts what
            // this process holds when it forks them.
            const std::string bytes = stampora::bench::generateLines(lines);
            writeFile(folder / "stampora.dat", bytes);
            switch (f.shape) {
            case Shape::Alike:
                writeFile(folder / "stampora.bak", bytes);
                writeFile(folder / "stampora.bak1", bytes);
                break;
            case Shape::OneLine:
                writeFile(folder / "stampora.bak", without(bytes, 0.4));
                writeFile(folder / "stampora.bak1", without(bytes, 0.7));
                break;
            case Shape::Scattered:
                writeFile(folder / "stampora.bak", scattered(bytes, 0));
                writeFile(folder / "stampora.bak1", scattered(bytes, 1));
                break;
            }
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
        std::vector<double> toolCpu;
        std::vector<double> iconvCpu;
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
            toolCpu.push_back(tool.cpuSeconds * 1000.0);
            iconvCpu.push_back(iconv.cpuSeconds * 1000.0);
            ratios.push_back(tool.seconds / iconv.seconds);
            toolPeak = std::max(toolPeak, tool.peakMiB);
            iconvPeak = std::max(iconvPeak, iconv.peakMiB);
            std::printf("  run %d: timesheet %8.1f ms   iconv %8.1f ms   ratio %.2fx   "
                        "with the list %8.1f ms   CPU %6.1f / %6.1f ms\n",
                        run + 1, tool.seconds * 1000.0, iconv.seconds * 1000.0,
                        tool.seconds / iconv.seconds, staffed.seconds * 1000.0,
                        tool.cpuSeconds * 1000.0, iconv.cpuSeconds * 1000.0);
        }
        std::printf("median of %d runs:\n", runs);
        stampora::bench::printFigure("timesheet to CSV", "ms", toolTimes, iconvTimes, goal);
        stampora::bench::printFigure("its CPU time", "ms", toolCpu, iconvCpu, goal);
        stampora::bench::printFigure("with a 社員名簿 of 10,000", "ms", staffedTimes, toolTimes, 1.05);
        const double ownRatio = stampora::bench::median(ratios);
        std::printf("%-28s %47s ratio %.2fx   (goal <= %.2fx: %s)\n", "median of the runs' ratios",
                    "", ownRatio, goal, ownRatio <= goal ? "met" : "NOT met");
        const double memoryRatio = toolPeak / inputMiB;
        std::printf("%-28s %10.1f MiB  input %10.1f MiB   ratio %.2fx   (goal <= %.2fx: %s)   "
                    "iconv's peak %.1f MiB\n",
                    "peak resident memory", toolPeak, inputMiB, memoryRatio, goal,
                    memoryRatio <= goal ? "met" : "NOT met", iconvPeak);
        summary.push_back({f.what,
                           stampora::bench::median(toolTimes) / stampora::bench::median(iconvTimes),
                           stampora::bench::median(toolCpu) / stampora::bench::median(iconvCpu),
                           memoryRatio});
        fs::remove_all(folder);
    }

    // The ratios side by side: time and CPU time against iconv in its own
    // runs, the peak memory against the input, each held to the one goal.
    std::printf("\nratios in the same run (goal <= %.2fx for each):\n", goal);
    std::printf("  %-62s %7s %7s %7s\n", "", "time", "CPU", "memory");
    for (const Summary& s : summary)
        std::printf("  %-62s %6.2fx %6.2fx %6.2fx   %s\n", s.what, s.time, s.cpu, s.memory,
                    std::max({s.time, s.cpu, s.memory}) <= goal ? "met" : "NOT met");

    compareCorrections(scratch, lines, runs);
    malformedLinesMemory(scratch, lines, runs);

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
