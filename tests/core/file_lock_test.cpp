#include "core/file_lock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora {
namespace {

struct MeaningCase {
    std::string name;
    int error;
    LockError meaning;
};

class LockMeaning : public ::testing::TestWithParam<MeaningCase> {};

// The clock and the reader both go by this table: a file system without
// locks is used unlocked by both, any other refusal stops both.
TEST_P(LockMeaning, OfEachError)
{
    EXPECT_EQ(lockErrorMeaning(GetParam().error), GetParam().meaning);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LockMeaning,
    ::testing::Values(MeaningCase{"EINTR", EINTR, LockError::TryAgain},
                      MeaningCase{"ENOLCK", ENOLCK, LockError::GoOnUnlocked},
                      MeaningCase{"EOPNOTSUPP", EOPNOTSUPP, LockError::GoOnUnlocked},
                      MeaningCase{"ENOSYS", ENOSYS, LockError::GoOnUnlocked},
                      MeaningCase{"EINVAL", EINVAL, LockError::Fail},
                      MeaningCase{"EBADF", EBADF, LockError::Fail},
                      MeaningCase{"EDEADLK", EDEADLK, LockError::Fail},
                      MeaningCase{"EACCES", EACCES, LockError::Fail},
                      MeaningCase{"EAGAIN", EAGAIN, LockError::Fail},
                      MeaningCase{"EIO", EIO, LockError::Fail}),
    [](const ::testing::TestParamInfo<MeaningCase>& row) { return row.param.name; });

class FileLock : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string file = (dir / "stampora.dat").string();

    void SetUp() override { testing::writeBytes(dir / "stampora.dat", "x\r\n"); }
    int open(int flags) const { return ::open(file.c_str(), flags | O_CLOEXEC); }
};

// The lock another process finds when it asks for a lock of `wanted` type:
// F_UNLCK when it would get it.
short lockSeenFromAnotherProcess(const std::string& file, short wanted)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        struct flock probe {};
        probe.l_type = wanted;
        probe.l_whence = SEEK_SET;
        const int fd = ::open(file.c_str(), O_RDWR);
        short seen = -1;
        if (fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0)
            seen = probe.l_type;
        ::_exit(::write(pipeFds[1], &seen, sizeof seen) == sizeof seen ? 0 : 1);
    }
    ::close(pipeFds[1]);
    short seen = -1;
    if (::read(pipeFds[0], &seen, sizeof seen) != sizeof seen)
        seen = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return seen;
}

TEST_F(FileLock, SharedLetsOthersReadAndKeepsWritersOut)
{
    const int fd = open(O_RDONLY);
    ASSERT_EQ(lockWholeFile(fd, LockKind::Shared), LockResult::Locked);
    EXPECT_EQ(lockSeenFromAnotherProcess(file, F_RDLCK), F_UNLCK);
    EXPECT_EQ(lockSeenFromAnotherProcess(file, F_WRLCK), F_RDLCK);
    ::close(fd);
    EXPECT_EQ(lockSeenFromAnotherProcess(file, F_WRLCK), F_UNLCK);
}

TEST_F(FileLock, ExclusiveKeepsReadersOut)
{
    const int fd = open(O_RDWR | O_APPEND);
    ASSERT_EQ(lockWholeFile(fd, LockKind::Exclusive), LockResult::Locked);
    EXPECT_EQ(lockSeenFromAnotherProcess(file, F_RDLCK), F_WRLCK);
    ::close(fd);
}

// A lock the open file cannot take is a failure with errno, not a file
// used unlocked.
TEST_F(FileLock, KindTheFileWasNotOpenedForFails)
{
    const int reading = open(O_RDONLY);
    errno = 0;
    EXPECT_EQ(lockWholeFile(reading, LockKind::Exclusive), LockResult::Failed);
    EXPECT_EQ(errno, EBADF);
    ::close(reading);
    const int writing = open(O_WRONLY);
    errno = 0;
    EXPECT_EQ(lockWholeFile(writing, LockKind::Shared), LockResult::Failed);
    EXPECT_EQ(errno, EBADF);
    ::close(writing);
    EXPECT_EQ(lockWholeFile(-1, LockKind::Shared), LockResult::Failed);
}

int signalPipe = -1;

void noteSignal(int)
{
    const char c = 's';
    [[maybe_unused]] const ssize_t n = ::write(signalPipe, &c, 1);
}

// A signal that cuts the wait short (a handler without SA_RESTART) is no
// failure: the wait goes on until the lock is free.
TEST_F(FileLock, WaitCutShortByASignalWaitsOn)
{
    const int held = open(O_RDWR);
    ASSERT_EQ(lockWholeFile(held, LockKind::Exclusive), LockResult::Locked);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signalPipe = pipeFds[1];
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(1);
        const int fd = ::open(file.c_str(), O_RDONLY);
        ::_exit(lockWholeFile(fd, LockKind::Shared) == LockResult::Locked ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The lock is let go only once the signal has struck the waiting child.
    char c = 0;
    ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
    ::close(pipeFds[0]);
    ::close(held);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// What a child process gets from lockWholeFileWithin on `file`, for a
// shared lock, and how often it was told of the wait: its exit status is
// the result times 10 plus the times told.
int boundedLockInChild(const std::string& file, const LockWait& wait)
{
    const pid_t child = ::fork();
    if (child == 0) {
        LockWait counted = wait;
        int told = 0;
        counted.waiting = [&told] { ++told; };
        const int fd = ::open(file.c_str(), O_RDONLY);
        const LockResult result = lockWholeFileWithin(fd, LockKind::Shared, counted);
        ::_exit(static_cast<int>(result) * 10 + told);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader's bounded wait for a lock another process holds: it ends at
// its limit, or as soon as it is asked to stop, having told of the wait
// once; a free file is locked without a word.
TEST_F(FileLock, BoundedWaitEndsAtItsLimitOrWhenStopped)
{
    using namespace std::chrono_literals;
    const int held = open(O_RDWR);
    ASSERT_EQ(lockWholeFile(held, LockKind::Exclusive), LockResult::Locked);
    LockWait wait;
    wait.quiet = 20ms;
    wait.longest = 300ms;
    EXPECT_EQ(boundedLockInChild(file, wait), static_cast<int>(LockResult::TimedOut) * 10 + 1);
    wait.longest = 60s;
    int asked = 0;
    wait.stop = [&asked] { return ++asked > 20; };
    EXPECT_EQ(boundedLockInChild(file, wait), static_cast<int>(LockResult::Stopped) * 10 + 1);
    ::close(held);
    EXPECT_EQ(boundedLockInChild(file, wait), static_cast<int>(LockResult::Locked) * 10);
}

} // namespace
} // namespace stampora
