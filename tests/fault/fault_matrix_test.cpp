// The journal against injected failures: each row runs the fault driver (the
// real journal on real files) once, with one failure injected by strace into
// one system call on one record file, or under a file-size limit, and then
// checks what the driver reported and what each record file holds.
//
// strace's -P limits injection to the calls on that one path, and when=N
// counts only those calls, so "the 1st write to stampora.bak" is exactly
// that, whatever else the process does (the sanitizers make calls of their
// own, and a created file adds an open, fsync and close of its folder).
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const recordFiles[] = {"stampora.dat", "stampora.bak", "stampora.bak1"};

// What the driver appends: "305", "2003/02/15 08:59", "出勤" in code page 932.
const std::string newLine = "\"305\",\"2003/02/15 08:59\",\"\x8F\x6F\x8B\xCE\"\r\n";
// A record from before, so that "exactly as before" means more than empty.
const std::string earlierLine = "\"12\",\"2003/02/14 17:30\",\"\x91\xDE\x8B\xCE\"\r\n";
// What a power cut in the middle of an earlier append can leave at the end.
const std::string tornPiece = "\"306\",\"2003/02/15 09:0";

enum class Fault {
    Inject,     // strace injects `error` into the record file's `syscall`
    FolderSync, // strace injects `error` into the folder's fsync after creating the file
    SizeLimit,  // a file-size limit one byte short of the new line's end in the file
};

enum class Expect {
    Success,   // all three files get the line
    Unchanged, // the failing file is exactly as before
    Whole,     // the failing file holds the whole line, and the failure is still reported
};

struct Case {
    const char* name;
    Fault fault;
    const char* syscall; // for Inject
    int error;           // injected; also the one to be reported, except for EINTR
    int file;            // 0, 1, 2: the record file the fault hits
    Expect expect;
    bool fresh = false;  // an empty folder: every file is created by this append
    const char* when = "1";
    bool torn = false;   // every file ends in a torn piece of a line
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

using stampora::testing::ProgramResult;
using stampora::testing::readBytes;
using stampora::testing::runProgram;
using stampora::testing::writeBytes;

// Every byte belongs to a line that ends in CR LF, with no CR or LF inside.
bool wholeLines(const std::string& bytes)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t cr = bytes.find_first_of("\r\n", start);
        if (cr == std::string::npos || bytes[cr] != '\r' || cr + 1 >= bytes.size()
            || bytes[cr + 1] != '\n')
            return false;
        start = cr + 2;
    }
    return true;
}

// Whether strace can trace at all here, found once: where ptrace is refused
// (a container without it, a seccomp filter) the strace rows are skipped,
// saying why; a missing strace is a failure of the machine's setup instead.
struct StraceProbe {
    bool missing = false;
    std::string refused; // strace's words, when tracing is not permitted
    std::string broken;  // anything else that went wrong

    StraceProbe()
    {
        const ProgramResult o =
            runProgram({"strace", "-qq", "-o", "/dev/null", "-e", "trace=none", "true"});
        if (o.startError == ENOENT)
            missing = true;
        else if (o.startError != 0)
            broken = std::strerror(o.startError);
        else if (o.status != 0) {
            if (o.err.find("ptrace") != std::string::npos
                || o.err.find("Operation not permitted") != std::string::npos)
                refused = o.err;
            else
                broken = "strace failed: " + o.err;
        }
    }
};

const StraceProbe& straceProbe()
{
    static const StraceProbe probe;
    return probe;
}

class FaultMatrix : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // -P compares with the path the kernel gives for the descriptor:
        // the folder's path is canonical.
        records_ = root_ / "records";
        fs::create_directory(records_);

        // LeakSanitizer refuses to run under ptrace and would fail the driver
        // at its exit; the leak check of the journal is the core tests' job.
        std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    }

    const stampora::testing::TempDir scratch_;
    const fs::path& root_ = scratch_.path();
    fs::path records_;
};

TEST_P(FaultMatrix, Append)
{
    const Case& c = GetParam();
    const bool traced = c.fault != Fault::SizeLimit;
    if (traced) {
        const StraceProbe& probe = straceProbe();
        ASSERT_FALSE(probe.missing) << "strace is not installed (scripts/packages.txt has it)";
        ASSERT_EQ(probe.broken, "");
        if (!probe.refused.empty())
            GTEST_SKIP() << "strace may not trace processes here: " << probe.refused;
    }

    // File i holds i + 1 earlier lines, so each file is larger than the one
    // before and a size limit can fall inside exactly the file it aims at.
    std::string before[3];
    if (!c.fresh)
        for (int i = 0; i < 3; ++i) {
            for (int n = 0; n <= i; ++n)
                before[i] += earlierLine;
            if (c.torn)
                before[i] += tornPiece;
            writeBytes(records_ / recordFiles[i], before[i]);
        }

    std::vector<std::string> command;
    const fs::path target = records_ / recordFiles[c.file];
    const std::string error = std::to_string(c.error);
    switch (c.fault) {
    case Fault::Inject:
        command = {"strace", "-f", "-qq", "-o", (root_ / "trace").string(), "-P", target.string(),
                   "-e", std::string("inject=") + c.syscall + ":error=" + error + ":when=" + c.when};
        break;
    case Fault::FolderSync:
        command = {"strace", "-f", "-qq", "-o", (root_ / "trace").string(), "-P", records_.string(),
                   "-e", "inject=fsync:error=" + error + ":when=" + std::to_string(c.file + 1)};
        break;
    case Fault::SizeLimit:
        command = {"prlimit",
                   "--fsize=" + std::to_string(before[c.file].size() + newLine.size()
                                               + (c.torn ? 2 : 0) - 1),
                   "--"};
        break;
    }
    command.push_back(STAMPORA_FAULT_DRIVER);
    command.push_back(records_.string());

    const ProgramResult o = runProgram(command);
    ASSERT_EQ(o.startError, 0) << command[0] << ": " << std::strerror(o.startError);
    const std::string trace = readBytes(root_ / "trace");
    SCOPED_TRACE("driver said: " + o.out + "errors: " + o.err + "trace of the target:\n" + trace);

    if (c.expect == Expect::Success) {
        EXPECT_EQ(o.out, "ok\n");
        EXPECT_EQ(o.status, 0);
    } else {
        ASSERT_NE(o.out, "ok\n") << "the injected failure was reported as success";
        const char* state = c.expect == Expect::Whole ? "whole" : "unchanged";
        EXPECT_EQ(o.out, "failed " + std::to_string(c.error) + " " + std::to_string(c.file) + " "
                             + state + "\n")
            << "expected errno " << c.error << " (" << strerrorname_np(c.error) << ") at "
            << recordFiles[c.file];
        EXPECT_EQ(o.status, 1);
    }

    const int failing = c.expect == Expect::Success ? 3 : c.file;
    // After a torn piece the line comes on a line of its own.
    const std::string added = c.torn ? "\r\n" + newLine : newLine;
    for (int i = 0; i < 3; ++i) {
        const fs::path file = records_ / recordFiles[i];
        const std::string bytes = readBytes(file);
        const std::size_t ours = c.torn ? std::min(bytes.size(), before[i].size()) : 0;
        EXPECT_TRUE(wholeLines(bytes.substr(ours))) << recordFiles[i] << " holds a torn line";
        if (i < failing || (i == failing && c.expect == Expect::Whole)) {
            EXPECT_EQ(bytes, before[i] + added) << recordFiles[i] << " should have the line";
        } else {
            EXPECT_EQ(bytes, before[i]) << recordFiles[i] << " should be exactly as before";
        }
        if (c.fresh && i > failing) {
            EXPECT_FALSE(fs::exists(file)) << recordFiles[i] << " was created after the failure";
        }
    }
}

constexpr Fault Inject = Fault::Inject;
constexpr Expect Unchanged = Expect::Unchanged;
constexpr Expect Whole = Expect::Whole;

const Case cases[] = {
    // name                      fault              syscall      error   file expect
    {"write_ENOSPC_dat",          Inject,            "write",     ENOSPC, 0, Unchanged},
    {"write_ENOSPC_bak",          Inject,            "write",     ENOSPC, 1, Unchanged},
    {"write_ENOSPC_bak1",         Inject,            "write",     ENOSPC, 2, Unchanged},
    {"write_EIO_dat",             Inject,            "write",     EIO,    0, Unchanged},
    {"write_EIO_bak",             Inject,            "write",     EIO,    1, Unchanged},
    {"write_EIO_bak1",            Inject,            "write",     EIO,    2, Unchanged},
    {"fdatasync_ENOSPC_dat",      Inject,            "fdatasync", ENOSPC, 0, Unchanged},
    {"fdatasync_ENOSPC_bak",      Inject,            "fdatasync", ENOSPC, 1, Unchanged},
    {"fdatasync_ENOSPC_bak1",     Inject,            "fdatasync", ENOSPC, 2, Unchanged},
    {"fdatasync_EIO_dat",         Inject,            "fdatasync", EIO,    0, Unchanged},
    {"fdatasync_EIO_bak",         Inject,            "fdatasync", EIO,    1, Unchanged},
    {"fdatasync_EIO_bak1",        Inject,            "fdatasync", EIO,    2, Unchanged},
    // The line is on disk before close fails, but close failing is still a failure.
    {"close_ENOSPC_dat",          Inject,            "close",     ENOSPC, 0, Whole},
    {"close_ENOSPC_bak",          Inject,            "close",     ENOSPC, 1, Whole},
    {"close_ENOSPC_bak1",         Inject,            "close",     ENOSPC, 2, Whole},
    {"close_EIO_dat",             Inject,            "close",     EIO,    0, Whole},
    {"close_EIO_bak",             Inject,            "close",     EIO,    1, Whole},
    {"close_EIO_bak1",            Inject,            "close",     EIO,    2, Whole},
    // Interrupted waits for the lock are waited again, three times in a row here.
    {"lock_EINTR_dat",            Inject,            "fcntl",     EINTR,  0, Expect::Success, false, "1..3"},
    {"lock_EINTR_bak",            Inject,            "fcntl",     EINTR,  1, Expect::Success, false, "1..3"},
    {"lock_EINTR_bak1",           Inject,            "fcntl",     EINTR,  2, Expect::Success, false, "1..3"},
    {"open_EACCES_bak",           Inject,            "openat",    EACCES, 1, Unchanged},
    // The limit lets all but the line's last byte in: a short write, then EFBIG.
    {"size_limit_dat",            Fault::SizeLimit,  nullptr,     EFBIG,  0, Unchanged},
    {"size_limit_bak",            Fault::SizeLimit,  nullptr,     EFBIG,  1, Unchanged},
    {"size_limit_bak1",           Fault::SizeLimit,  nullptr,     EFBIG,  2, Unchanged},
    // In an empty folder each file is created, and its folder entry synced.
    {"fresh_write_ENOSPC_dat",    Inject,            "write",     ENOSPC, 0, Unchanged, true},
    {"fresh_fdatasync_EIO_bak",   Inject,            "fdatasync", EIO,    1, Unchanged, true},
    {"fresh_close_EIO_bak1",      Inject,            "close",     EIO,    2, Whole,     true},
    {"fresh_lock_EINTR_bak",      Inject,            "fcntl",     EINTR,  1, Expect::Success, true, "1..3"},
    {"fresh_size_limit_dat",      Fault::SizeLimit,  nullptr,     EFBIG,  0, Unchanged, true},
    {"fresh_folder_sync_EIO_dat", Fault::FolderSync, nullptr,     EIO,    0, Whole,     true},
    {"fresh_folder_sync_EIO_bak", Fault::FolderSync, nullptr,     EIO,    1, Whole,     true},
    // The folder is synced after every append, not only the one that created
    // the file: another clock may have created it and not synced it yet.
    {"folder_sync_EIO_dat",       Fault::FolderSync, nullptr,     EIO,    0, Whole},
    {"folder_sync_EIO_bak1",      Fault::FolderSync, nullptr,     EIO,    2, Whole},
    // A torn tail: the CR LF before the line is part of the one write, and is
    // cut back with it; reading the last byte can fail too.
    {"torn_success",              Inject,            "fcntl",     EINTR,  0, Expect::Success, false, "1", true},
    {"torn_write_ENOSPC_bak",     Inject,            "write",     ENOSPC, 1, Unchanged, false, "1", true},
    {"torn_fdatasync_EIO_bak1",   Inject,            "fdatasync", EIO,    2, Unchanged, false, "1", true},
    {"torn_size_limit_dat",       Fault::SizeLimit,  nullptr,     EFBIG,  0, Unchanged, false, "1", true},
    {"torn_read_EIO_bak",         Inject,            "pread64",   EIO,    1, Unchanged, false, "1", true},
};

INSTANTIATE_TEST_SUITE_P(Journal, FaultMatrix, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
