#include "core/file_lock.h"

#include <cerrno>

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

LockResult lockWholeFile(int fd, LockKind kind)
{
    struct flock lock {};
    lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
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

} // namespace stampora
