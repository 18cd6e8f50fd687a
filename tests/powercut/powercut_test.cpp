// The journal through real power cuts. A fault file system (powercut_fs)
// keeps in memory what was not synced and forgets it at a cut; clocks
// (powercut_driver, the real journal) append through it and log every record
// whose append returned; after each cut and remount the record files are
// checked against the logs.
#include "tests/powercut/fault_fs.h"
#include "tests/powercut/powercut_record.h"
#include "tests/powercut/record_check.h"
#include "core/record_journal.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora::powercut {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

std::string line(const std::string& number) { return recordLine(recordFor(number)); }

// Problems one a line, or "".
std::string listed(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

// The checks themselves, on small files made by hand.
struct CheckCase {
    const char* name;
    std::string dat; // stampora.dat; .bak and .bak1 hold the acknowledged records only
    const char* problem; // a part of a problem expected, or "" for none
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

class RecordCheck : public ::testing::TestWithParam<CheckCase> {};

// Records 01100000 and 01100001 were acknowledged, 01100002 was tried.
TEST_P(RecordCheck, FindsExactlyTheProblem)
{
    const CheckCase& c = GetParam();
    const testing::TempDir dir;
    Ledger ledger;
    ledger.tried = {"01100000", "01100001", "01100002"};
    ledger.acknowledged = {"01100000", "01100001"};
    writeBytes(dir / "stampora.dat", c.dat);
    writeBytes(dir / "stampora.bak", line("01100000") + line("01100001"));
    writeBytes(dir / "stampora.bak1", line("01100000") + line("01100001"));

    const std::string problems = listed(checkRecordFiles(dir.path(), ledger).problems);
    if (std::string(c.problem).empty())
        EXPECT_EQ(problems, "");
    else
        EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
}

const std::string a = line("01100000");
const std::string b = line("01100001");
const std::string tried = line("01100002");

const CheckCase checkCases[] = {
    {"whole_records", a + b, ""},
    {"unacknowledged_record_may_be_there", a + tried + b, ""},
    {"torn_piece_alone", a + tried.substr(0, 9) + "\r\n" + b, ""},
    {"nul_run_alone", a + std::string(12, '\0') + "\r\n" + b, ""},
    {"cr_tail_alone", a + tried.substr(0, tried.size() - 1) + "\r\n" + b, ""},
    {"torn_tail_at_end", a + b + tried.substr(0, 5), ""},
    {"record_glued_to_torn_piece", a + tried.substr(0, 9) + b, "holds record 01100001 after other bytes"},
    {"record_glued_to_nul_run", a + std::string(12, '\0') + b, "holds record 01100001 after other bytes"},
    {"record_glued_to_cr", a + tried.substr(0, tried.size() - 1) + b, "after other bytes"},
    {"acknowledged_record_missing", a, "1 acknowledged records lost: 01100001"},
    {"acknowledged_record_torn", a + b.substr(0, b.size() - 2), "lost: 01100001"},
    {"record_twice", a + b + b, "holds record 01100001 2 times"},
    {"lf_without_cr", a + "\"x\n" + b, "ends in LF without CR"},
};

INSTANTIATE_TEST_SUITE_P(PowerCut, RecordCheck, ::testing::ValuesIn(checkCases),
                         [](const ::testing::TestParamInfo<CheckCase>& row) {
                             return std::string(row.param.name);
                         });

// A scratch folder with the backing folder ("disk"), the mount point and
// the clocks' logs; skips where FUSE cannot be mounted.
class Mounted {
protected:
    void prepare()
    {
        const FuseSupport& support = fuseSupport();
        if (!support.missing.empty())
            GTEST_SKIP() << support.missing;
        ASSERT_EQ(support.broken, "");
        fs::create_directory(disk_);
        fs::create_directory(mnt_);
    }

    std::unique_ptr<FaultFs> mount(const std::vector<std::string>& options)
    {
        auto fs = std::make_unique<FaultFs>(disk_, mnt_, options);
        if (!fs->ready())
            throw std::runtime_error("the fault file system did not mount: " + fs->errors());
        return fs;
    }

    // A clock appending `count` records (0: until an append fails).
    Child clock(int round, int number, long count)
    {
        const std::string name = "clock-" + std::to_string(round) + "-" + std::to_string(number);
        logs_.push_back(scratch_ / (name + ".log"));
        Child child({STAMPORA_POWERCUT_DRIVER, mnt_.string(), logs_.back().string(),
                     std::to_string(round), std::to_string(number), std::to_string(count)},
                    scratch_ / (name + ".err"));
        if (child.spawnError() != 0)
            throw std::runtime_error(std::string("cannot start a clock: ")
                                     + std::strerror(child.spawnError()));
        return child;
    }

    // Waits for a clock; its exit code, or a failure if it does not end.
    static int finish(Child& clock, std::chrono::milliseconds limit = 60s)
    {
        const std::optional<int> status = clock.wait(limit);
        if (!status) {
            clock.kill();
            ADD_FAILURE() << "a clock did not end";
            return -1;
        }
        return exitCode(*status);
    }

    Ledger readLogs() const
    {
        Ledger ledger;
        for (const fs::path& log : logs_)
            readLog(log, ledger);
        return ledger;
    }

    // Problems with the record files on the disk, one a line, or "".
    std::string problems(const Ledger& ledger) const
    {
        return listed(checkRecordFiles(disk_, ledger).problems);
    }

    void writeDisk(const fs::path& name, const std::string& bytes) const
    {
        writeBytes(disk_ / name, bytes);
    }

    const testing::TempDir scratch_;
    const fs::path disk_ = scratch_ / "disk";
    const fs::path mnt_ = scratch_ / "mnt";
    std::vector<fs::path> logs_;
};

// The fault file system's own promise, from single calls on its mount: what
// is durable when. The disk starts with file "x" holding "A".
struct ModelCase {
    const char* name;
    std::vector<std::string> options;
    void (*act)(const fs::path& mnt);
    const char* file;                  // checked after the cut
    std::optional<std::string> after;  // its bytes, or nothing: it is gone
};

std::ostream& operator<<(std::ostream& out, const ModelCase& c) { return out << c.name; }

int openOrThrow(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    return fd;
}

void check(bool done, const char* what)
{
    if (!done)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Appends "BC" to `name`, then syncs it (fdatasync) if asked, then closes it.
void appendBC(const fs::path& path, int flags, bool sync)
{
    const int fd = openOrThrow(path, O_WRONLY | O_APPEND | flags);
    check(::write(fd, "BC", 2) == 2, "write");
    if (sync)
        check(::fdatasync(fd) == 0, "fdatasync");
    check(::close(fd) == 0, "close");
}

void syncFolder(const fs::path& folder)
{
    const int fd = openOrThrow(folder, O_RDONLY | O_DIRECTORY);
    check(::fsync(fd) == 0, "fsync of the folder");
    ::close(fd);
}

void truncateX(const fs::path& mnt, bool sync)
{
    const int fd = openOrThrow(mnt / "x", O_WRONLY);
    check(::ftruncate(fd, 0) == 0, "ftruncate");
    if (sync)
        check(::fsync(fd) == 0, "fsync");
    ::close(fd);
}

class FaultFileSystem : public Mounted, public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override { prepare(); }
};

TEST_P(FaultFileSystem, KeepsWhatWasSynced)
{
    const ModelCase& c = GetParam();
    writeDisk("x", "A");
    const auto fs = mount(c.options);
    c.act(mnt_);
    const std::string report = fs->cut();
    SCOPED_TRACE(report);

    // Until power returns every call fails.
    struct stat st {};
    EXPECT_EQ(::stat((mnt_ / "x").c_str(), &st), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(::open((mnt_ / "x").c_str(), O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(fs->unmount(), 0) << fs->errors();

    const fs::path file = disk_ / c.file;
    if (c.after) {
        ASSERT_TRUE(fs::exists(file)) << c.file << " was lost";
        EXPECT_EQ(readBytes(file), *c.after);
    } else {
        EXPECT_FALSE(fs::exists(file)) << c.file << " survived: " << visible(readBytes(file));
    }
}

const ModelCase modelCases[] = {
    {"unsynced_write_lost", {"--tear=drop"},
     [](const fs::path& m) { appendBC(m / "x", 0, false); }, "x", "A"},
    {"synced_write_kept", {"--tear=drop"},
     [](const fs::path& m) { appendBC(m / "x", 0, true); }, "x", "ABC"},
    {"torn_write_keeps_a_prefix", {"--tear=keep:1"},
     [](const fs::path& m) { appendBC(m / "x", 0, false); }, "x", "AB"},
    {"unsynced_write_turns_to_nul", {"--tear=nul"},
     [](const fs::path& m) { appendBC(m / "x", 0, false); }, "x", std::string("A\0\0", 3)},
    {"unsynced_truncation_undone", {"--tear=drop"},
     [](const fs::path& m) { truncateX(m, false); }, "x", "A"},
    {"synced_truncation_kept", {"--tear=drop"},
     [](const fs::path& m) { truncateX(m, true); }, "x", ""},
    {"lying_sync_keeps_nothing", {"--tear=drop", "--lie"},
     [](const fs::path& m) { appendBC(m / "x", 0, true); }, "x", "A"},
    {"new_name_lost_without_folder_sync", {"--tear=drop"},
     [](const fs::path& m) { appendBC(m / "y", O_CREAT | O_EXCL, true); }, "y", std::nullopt},
    {"new_name_kept_after_folder_sync", {"--tear=drop"},
     [](const fs::path& m) {
         appendBC(m / "y", O_CREAT | O_EXCL, true);
         syncFolder(m);
     },
     "y", "BC"},
    {"folder_sync_keeps_the_name_not_the_data", {"--tear=drop"},
     [](const fs::path& m) {
         appendBC(m / "y", O_CREAT | O_EXCL, false);
         syncFolder(m);
     },
     "y", ""},
};

INSTANTIATE_TEST_SUITE_P(PowerCut, FaultFileSystem, ::testing::ValuesIn(modelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& row) {
                             return std::string(row.param.name);
                         });

class PowerCut : public Mounted, public ::testing::Test {
protected:
    void SetUp() override { prepare(); }
};

// Clocks in separate processes share the folder through one mount: a write
// lock taken by one must keep out the others, or their lines could mix.
TEST_F(PowerCut, WriteLocksExcludeOtherProcesses)
{
    writeDisk("stampora.dat", "");
    const auto fs = mount({});
    const fs::path file = mnt_ / "stampora.dat";
    const auto tryLock = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0)
                std::_Exit(3);
            if (::fcntl(fd, F_SETLK, &lock) == 0)
                std::_Exit(0);
            std::_Exit(errno == EAGAIN || errno == EACCES ? 1 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return exitCode(status);
    };

    const int fd = openOrThrow(file, O_WRONLY | O_APPEND);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0) << std::strerror(errno);
    EXPECT_EQ(tryLock(), 1) << "another process got the lock that this one holds";
    ::close(fd);
    EXPECT_EQ(tryLock(), 0) << "the lock was not released by close";
}

// A cut in the middle of an append leaves a torn last line in one file; the
// next record after power returns must start on a line of its own there.
struct TornCase {
    const char* name;
    int write;        // the cut comes right after this write: 1 .dat, 2 .bak, 3 .bak1
    const char* tear; // what the torn file keeps of that write
};

std::ostream& operator<<(std::ostream& out, const TornCase& c) { return out << c.name; }

class TornTail : public Mounted, public ::testing::TestWithParam<TornCase> {
protected:
    void SetUp() override { prepare(); }
};

TEST_P(TornTail, NextRecordStartsOnItsOwnLine)
{
    const TornCase& c = GetParam();
    const std::string earlier = recordNumber(0, 0, 0);
    for (const std::string_view name : recordFileNames)
        writeDisk(name, line(earlier));

    {
        const auto fs = mount({"--cut-after-write=" + std::to_string(c.write), c.tear});
        Child torn = clock(1, 1, 1);
        ASSERT_NE(fs->waitFor("cut "), "") << "no cut came";
        EXPECT_EQ(finish(torn), 1) << "the append went on after the cut";
        EXPECT_EQ(fs->unmount(), 0) << fs->errors();
    }
    const std::string tornFile(recordFileNames[static_cast<std::size_t>(c.write - 1)]);
    const std::string tail = readBytes(disk_ / tornFile);
    ASSERT_GT(tail.size(), line(earlier).size());
    ASSERT_NE(tail.back(), '\n') << "the cut left no torn tail: " << visible(tail);

    {
        const auto fs = mount({"--tear=drop"});
        Child next = clock(2, 1, 1);
        EXPECT_EQ(finish(next), 0);
        fs->cut();
        EXPECT_EQ(fs->unmount(), 0) << fs->errors();
    }
    Ledger ledger = readLogs();
    ledger.acknowledged.insert(earlier);
    ASSERT_EQ(ledger.acknowledged.size(), 2u);
    EXPECT_EQ(problems(ledger), "") << tornFile << " holds " << visible(readBytes(disk_ / tornFile));
}

const TornCase tornCases[] = {
    {"partial_text_in_dat", 1, "--tear=keep:14"},
    {"nul_run_in_bak", 2, "--tear=nul"},
    {"cr_without_lf_in_bak1", 3, "--tear=keep:-1"},
};

INSTANTIATE_TEST_SUITE_P(PowerCut, TornTail, ::testing::ValuesIn(tornCases),
                         [](const ::testing::TestParamInfo<TornCase>& row) {
                             return std::string(row.param.name);
                         });

// Clock A creates stampora.bak1 and has not yet synced the folder when
// clock B appends its record there and returns. B's record must outlive a
// cut that comes before A's folder sync.
TEST_F(PowerCut, RecordInAFileAnotherClockCreatedSurvives)
{
    const std::string earlier = recordNumber(0, 0, 0);
    writeDisk("stampora.dat", line(earlier));
    writeDisk("stampora.bak", line(earlier));

    const auto fs = mount({"--hold-folder-sync-after-create=stampora.bak1", "--tear=drop"});
    Child clockA = clock(1, 1, 1);
    ASSERT_NE(fs->waitFor("held"), "") << "clock A never opened the folder to sync it";
    Child clockB = clock(1, 2, 1);
    EXPECT_EQ(finish(clockB, 20s), 0) << "clock B could not append while A was held: "
                                      << readBytes(scratch_ / "clock-1-2.log");
    fs->cut();
    finish(clockA);
    EXPECT_EQ(fs->unmount(), 0) << fs->errors();

    const Ledger ledger = readLogs();
    ASSERT_EQ(ledger.acknowledged.count(recordNumber(1, 2, 0)), 1u);
    EXPECT_EQ(problems(ledger), "");
}

// The checks must notice a file system that acknowledges syncs and keeps
// nothing: else they prove nothing about the journal either.
TEST_F(PowerCut, ChecksNoticeASyncThatKeepsNothing)
{
    for (const bool filesExisted : {false, true}) {
        SCOPED_TRACE(filesExisted ? "files existed" : "fresh folder");
        fs::remove_all(disk_);
        fs::create_directory(disk_);
        logs_.clear();
        if (filesExisted)
            for (const std::string_view name : recordFileNames)
                writeDisk(name, "");
        const auto fs = mount({"--lie", "--tear=drop"});
        Child first = clock(1, 1, 3);
        Child second = clock(1, 2, 3);
        EXPECT_EQ(finish(first), 0);
        EXPECT_EQ(finish(second), 0);
        fs->cut();
        EXPECT_EQ(fs->unmount(), 0) << fs->errors();

        const Ledger ledger = readLogs();
        EXPECT_EQ(ledger.acknowledged.size(), 6u);
        EXPECT_NE(problems(ledger).find("6 acknowledged records lost"), std::string::npos)
            << "the checks passed records that a lying sync lost: " << problems(ledger);
    }
}

std::uint64_t seedForRun()
{
    if (const char* chosen = std::getenv("STAMPORA_POWERCUT_SEED"))
        return std::stoull(chosen);
    return 20030215;
}

// Rounds of three clocks appending at once until the power is cut, at a
// random moment or right after a random write, each file keeping none, a
// prefix or a NUL run of what was not synced; then power returns and the
// next round appends after whatever the cut left.
TEST_F(PowerCut, RandomCutsLoseNoAcknowledgedRecord)
{
    const std::uint64_t seed = seedForRun();
    std::cout << "power-cut seed " << seed << " (STAMPORA_POWERCUT_SEED=" << seed
              << " replays it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);
    constexpr int rounds = 20;
    constexpr int clocks = 3;
    int tornPieces = 0;
    std::string history;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::string> options{"--seed=" + std::to_string(random()),
                                         "--sync-delay-us=300"};
        const bool afterWrite = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        // Right after one of the first 200 writes, or 1 to 80 ms after the start.
        const int when = afterWrite ? std::uniform_int_distribution<int>(1, 200)(random)
                                    : std::uniform_int_distribution<int>(1, 80)(random);
        if (afterWrite)
            options.push_back("--cut-after-write=" + std::to_string(when));

        const auto fs = mount(options);
        std::vector<Child> running;
        for (int c = 1; c <= clocks; ++c)
            running.push_back(clock(round, c, 0));
        std::string report;
        if (afterWrite) {
            report = fs->waitFor("cut ");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(when));
            report = fs->cut();
        }
        ASSERT_NE(report, "") << "no cut in round " << round;
        for (Child& c : running)
            EXPECT_EQ(finish(c), 1) << "a clock did not stop at the cut";
        ASSERT_EQ(fs->unmount(), 0) << fs->errors();

        history += "round " + std::to_string(round) + ": " + report + "\n";
        const Ledger ledger = readLogs();
        for (const std::string& failure : ledger.failures)
            EXPECT_TRUE(failure.find(": failed 5 ") != std::string::npos)
                << "a clock failed otherwise than with the cut's EIO: " << failure;
        const Findings found = checkRecordFiles(disk_, ledger);
        tornPieces = found.tornPieces;
        const std::string text = listed(found.problems);
        ASSERT_TRUE(text.empty()) << "seed " << seed << ", after round " << round << " of "
                                  << rounds << ":\n" << text << history;
        if (round == rounds)
            std::cout << ledger.acknowledged.size() << " records acknowledged in " << rounds
                      << " rounds, " << tornPieces << " torn pieces left standing alone\n"
                      << history;
    }
}

} // namespace
} // namespace stampora::powercut
