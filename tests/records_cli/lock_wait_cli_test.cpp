// stampora-records against files another process holds or writes under the
// write lock, as the clock and the correct command do: the wait said at
// once, bounded by --wait, and no difference between the copies seen while
// a clock appends.
#include "tests/records/records_program.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::line;
using testing::runProgram;

const std::string program = STAMPORA_RECORDS_PROGRAM;
constexpr const char* waitingWords = "書き込み中のプログラムがロックしています";

// The write lock on `file`, held by this process until destroyed: for the
// program run, another process's lock.
class WriteLock {
public:
    explicit WriteLock(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd_ < 0 || ::fcntl(fd_, F_SETLK, &lock) != 0)
            throw std::runtime_error("cannot lock " + file.string());
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// stampora-records started in the background, its standard error read as
// it comes; standard output goes to a file.
class Running {
public:
    Running(std::vector<std::string> args, const fs::path& output)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(pipeFds[1], 2) < 0)
                ::_exit(120);
            args.insert(args.begin(), program);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        err_ = pipeFds[0];
    }
    ~Running()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(err_);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Reads standard error until it holds `words`, for at most `limit`
    // (a guard against a program that never says it).
    bool saysWithin(const std::string& words, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (err.find(words) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd fd{err_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = ::read(err_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            err.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    int finish()
    {
        char buffer[4096];
        for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;)
            err.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string err;

private:
    pid_t pid_ = -1;
    int err_ = -1;
};

class LockWait : public testing::RecordsProgramTest {
protected:
    void SetUp() override
    {
        RecordsProgramTest::SetUp();
        testing::writeAll(records, {line("007", "2003/02/15 22:00", "出勤"),
                                    line("007", "2003/02/16 06:15", "退勤")});
        // The corrections file too, made as the clerk makes it.
        const testing::ProgramResult made = run(
            {"correct", records.string(), "--add", "--number", "12", "--time", "2003-02-16 08:30",
             "--status", "出勤", "--reason", "押し忘れ", "--by", "事務 花子"});
        if (made.status != 0)
            throw std::runtime_error(made.err);
    }
};

struct HeldCase {
    std::string name;
    std::string command;  // check or timesheet
    std::string file;     // the one held
};

class HeldFile : public LockWait, public ::testing::WithParamInterface<HeldCase> {};

// Held longer than --wait: the wait is said, naming the file, and ends
// with status 2 naming it again; the timesheet writes nothing.
TEST_P(HeldFile, EndsTheWaitWithStatus2NamingTheFile)
{
    const fs::path held = records / GetParam().file;
    const WriteLock lock(held);
    const fs::path book = out / "book.xlsx";
    std::vector<std::string> args{GetParam().command, records.string(), "--wait", "1"};
    if (GetParam().command == "timesheet")
        args.insert(args.end(), {"-o", book.string()});
    const testing::ProgramResult result = run(args);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.err.find(held.string() + ": " + waitingWords + "。放されるまで最長 1 秒待ちます"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(held.string() + ": 1 秒待っても、書き込み中のプログラムがロックを放しません"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(book));
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeldFile,
    ::testing::Values(HeldCase{"CheckDat", "check", "stampora.dat"},
                      HeldCase{"CheckBak", "check", "stampora.bak"},
                      HeldCase{"CheckBak1", "check", "stampora.bak1"},
                      HeldCase{"CheckCorrections", "check", "stampora-corrections.csv"},
                      HeldCase{"TimesheetBak1", "timesheet", "stampora.bak1"},
                      HeldCase{"TimesheetCorrections", "timesheet", "stampora-corrections.csv"}),
    [](const ::testing::TestParamInfo<HeldCase>& row) { return row.param.name; });

// The wait is said while it lasts, not at its end; a lock released within
// --wait lets the reading go on as if nothing had been held.
TEST_F(LockWait, SaysItWaitsAtOnceAndGoesOnWhenTheLockIsReleased)
{
    for (const std::string command : {"check", "timesheet"}) {
        SCOPED_TRACE(command);
        WriteLock lock(records / "stampora.bak");
        std::vector<std::string> args{command, records.string(), "--wait", "60"};
        if (command == "timesheet")
            args.insert(args.end(), {"-o", "-"});
        Running running(args, out / "stdout");
        ASSERT_TRUE(running.saysWithin(waitingWords, std::chrono::seconds(30))) << running.err;
        EXPECT_NE(running.err.find((records / "stampora.bak").string() + ": " + waitingWords),
                  std::string::npos)
            << running.err;
        lock.release();
        EXPECT_EQ(running.finish(), 0) << running.err;
        const std::string printed = testing::readBytes(out / "stdout");
        EXPECT_NE(printed.find(command == "check" ? "結果: 問題なし" : "007"), std::string::npos)
            << printed;
    }
}

// correct waits for another program's lock on the corrections file as long
// as --wait says, says so at once naming the file, and ends with status 2
// and nothing written; a lock let go within the wait lets the line in.
TEST_F(LockWait, CorrectWaitsForAnotherProgramsLockAsToldAndWritesNothingAfter)
{
    const fs::path file = records / "stampora-corrections.csv";
    const std::string before = testing::readBytes(file);
    std::vector<std::string> args{"correct", records.string(), "--add", "--number", "12",
                                  "--time", "2003-02-16 17:30", "--status", "退勤",
                                  "--reason", "押し忘れ", "--by", "事務 花子", "--wait", "1"};
    testing::LockHoldingProcess holder(file);
    ASSERT_TRUE(holder.locked());
    const testing::ProgramResult result = run(args);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.err.find(file.string() + ": " + waitingWords + "。放されるまで最長 1 秒待ちます"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(file.string() + ": 1 秒待っても"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("何も書き込んでいません"), std::string::npos) << result.err;
    EXPECT_EQ(testing::readBytes(file), before);

    args.back() = "60";
    Running running(args, out / "stdout");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(running.saysWithin(waitingWords, std::chrono::seconds(30))) << running.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    holder.release();
    EXPECT_EQ(running.finish(), 0) << running.err;
    EXPECT_NE(testing::readBytes(file), before);
}

TEST_F(LockWait, WaitMustBeWholeSeconds)
{
    for (const std::string wait : {"x", "-1", "1.5", "86401"}) {
        const testing::ProgramResult result = run({"check", records.string(), "--wait", wait});
        EXPECT_EQ(result.status, 2) << wait;
        EXPECT_NE(result.err.find("--wait"), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({"check", records.string(), "--wait", "0"}).status, 0);
}

// A clock's appends, as core/record_journal makes them (each copy opened,
// locked, appended to and closed in turn) without its syncs, about
// `perSecond` lines a second, until killed.
[[noreturn]] void appendLikeAClock(const fs::path& folder, int perSecond)
{
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; ++n) {
        const std::string next = line(std::to_string(n % 50), "2003/02/20 09:00", "出勤");
        for (const std::string_view name : recordFileNames) {
            const int fd = ::open((folder / name).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0
                || ::write(fd, next.data(), next.size()) != static_cast<ssize_t>(next.size()))
                ::_exit(1);
            ::close(fd);
        }
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1'000'000 / perSecond));
    }
}

// Copies of some MB checked again and again while a clock appends 10,000
// lines a second: every check sees three equal copies.
TEST_F(LockWait, NoDifferenceWhileAClockAppends)
{
    std::vector<std::string> lines;
    for (int n = 0; n < 200'000; ++n)
        lines.push_back(line(std::to_string(n % 300), "2003/02/16 08:30", n % 2 ? "出勤" : "退勤"));
    testing::writeAll(records, lines);
    fs::remove(records / "stampora-corrections.csv");

    const pid_t clock = ::fork();
    ASSERT_GE(clock, 0);
    if (clock == 0)
        appendLikeAClock(records, 10'000);
    for (int n = 0; n < 6; ++n) {
        const testing::ProgramResult result = run({"check", records.string()});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("結果: 問題なし"), std::string::npos) << result.out;
    }
    ::kill(clock, SIGKILL);
    int status = 0;
    ::waitpid(clock, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the clock stopped on its own";
    const std::string dat = testing::readBytes(records / "stampora.dat");
    EXPECT_GT(dat.size(), testing::joined(lines).size()) << "the clock appended nothing";
}

} // namespace
} // namespace stampora
