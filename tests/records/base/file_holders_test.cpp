/*
 * Tests fileHolder, which reports who holds a spreadsheet file, or nothing when the file is free.
 * The Holders fixture creates the book in a temporary folder before each test. The cases cover
 * lock files beside the book in two naming forms, a record lock held by a child process, and a
 * whole-file lock in this process. After each holder lets go, the file must read as free again.
 */
#include "records/base/file_holders.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::writeBytes;

class Holders : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path book = dir / "勤務表_2026-11.xlsx";

    // Creates the book so that checks on it meet an existing file.
    void SetUp() override { writeBytes(book, "PK"); }
};

TEST_F(Holders, AFileNobodyHoldsIsFree)
{
    EXPECT_EQ(fileHolder(book), std::nullopt);
    EXPECT_EQ(fileHolder(dir / "not-yet.xlsx"), std::nullopt);
    // Another file's lock file says nothing of this one.
    writeBytes(dir / ".~lock.other.xlsx#", "");
    EXPECT_EQ(fileHolder(book), std::nullopt);
}

struct LockFileCase {
    const char* name;
    std::string lockFile;
};

class LockFiles : public Holders, public ::testing::WithParamInterface<LockFileCase> {};

TEST_P(LockFiles, ALockFileBesideNamesIt)
{
    // The holder text must name the lock file it found.
    writeBytes(dir / GetParam().lockFile, "someone,host,...");
    const std::optional<std::string> holder = fileHolder(book);
    ASSERT_TRUE(holder);
    EXPECT_NE(holder->find(GetParam().lockFile), std::string::npos) << *holder;
}

INSTANTIATE_TEST_SUITE_P(
    Spreadsheets, LockFiles,
    ::testing::Values(LockFileCase{"dot_lock", ".~lock.勤務表_2026-11.xlsx#"},
                      LockFileCase{"owner_file", "~$勤務表_2026-11.xlsx"},
                      LockFileCase{"owner_file_of_a_long_name", "~$表_2026-11.xlsx"}),
    [](const ::testing::TestParamInfo<LockFileCase>& row) { return std::string(row.param.name); });

// A record lock held by another process is reported with its pid.
TEST_F(Holders, AnFcntlLockOfAnotherProcessNamesIt)
{
    testing::LockHoldingProcess other(book);
    ASSERT_TRUE(other.locked());
    const pid_t child = other.pid();
    // The holder is read while the child still holds its lock. It is released before any
    // assertion, so a failure can't leave the child holding it.
    const std::optional<std::string> holder = fileHolder(book);
    other.release();
    ASSERT_TRUE(holder);
    EXPECT_NE(holder->find("プロセス " + std::to_string(child)), std::string::npos) << *holder;
    // Once it let go, the file is free again.
    EXPECT_EQ(fileHolder(book), std::nullopt);
}

TEST_F(Holders, AWholeFileLockIsFound)
{
    const int fd = ::open(book.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A shared flock held by this very process must still be reported. The descriptor is closed
    // before asserting, after which the book is free.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    const std::optional<std::string> holder = fileHolder(book);
    ::close(fd);
    ASSERT_TRUE(holder);
    EXPECT_NE(holder->find("ロック"), std::string::npos) << *holder;
    EXPECT_EQ(fileHolder(book), std::nullopt);
}

} // namespace
} // namespace stampora::records
