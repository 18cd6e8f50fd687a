#include "core/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>

namespace stampora {

LockError lockErrorMeaning(int error)
{
    switch (error) {
    case EINTR:
        return LockError::TryAgain;
    // Refusing every record, or every reading, where locks are missing
    // would be worse than going on without one.
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
        return LockError::GoOnUnlocked;
    default:
        return LockError::Fail;
    }
}

namespace {

struct flock wholeFile(LockKind kind)
{
    struct flock lock {};
    lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

LockResult lockWholeFile(int fd, LockKind kind)
{
    struct flock lock = wholeFile(kind);
    for (;;) {
        if (::fcntl(fd, F_SETLKW, &lock) == 0)
            return LockResult::Locked;
        switch (lockErrorMeaning(errno)) {
        case LockError::TryAgain:
            continue;
        case LockError::GoOnUnlocked:
            return LockResult::Unlocked;
        case LockError::Fail:
            return LockResult::Failed;
        }
    }
}

LockResult lockWholeFileWithin(int fd, LockKind kind, const LockWait& wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    struct flock lock = wholeFile(kind);
    // Short at first, so that a clock's moment costs little; then at most a
    // twentieth of a second, so that a stop or a release is soon seen.
    std::chrono::microseconds pause{200};
    bool told = false;
    for (;;) {
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            return LockResult::Locked;
        const int error = errno;
        if (error != EAGAIN && error != EACCES) {
            switch (lockErrorMeaning(error)) {
            case LockError::TryAgain:
                continue;
            case LockError::GoOnUnlocked:
                return LockResult::Unlocked;
            case LockError::Fail:
                errno = error;
                return LockResult::Failed;
            }
        }
        const Clock::duration waited = Clock::now() - start;
        if (waited >= wait.longest)
            return LockResult::TimedOut;
        if (wait.stop && wait.stop())
            return LockResult::Stopped;
        if (!told && waited >= wait.quiet) {
            told = true;
            if (wait.waiting)
                wait.waiting();
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(50));
    }
}

} // namespace stampora
