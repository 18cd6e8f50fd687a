/*
 * Turns LockWaiting into the core's lock wait and takes a shared lock on a record file, raising a
 * ReadError that names the file whenever the wait fails.
 */
#include "records/reading/reading_lock.h"

#include "core/file_lock.h"
#include "records/reading/file_reading.h"
#include "records/base/system_reason.h"

#include <cerrno>

namespace stampora::records {

std::string lockWaitingText(const std::filesystem::path& file, std::chrono::seconds longest)
{
    return file.string() + ": 書き込み中のプログラムがロックしています。放されるまで最長 "
        + std::to_string(longest.count()) + " 秒待ちます";
}

LockWait lockWait(const LockWaiting& wait, const std::filesystem::path& file)
{
    LockWait within;
    within.longest = wait.longest;
    within.stop = wait.stop;
    if (wait.waiting)
        within.waiting = [&wait, file] { wait.waiting(file); };
    return within;
}

void lockForReading(int fd, const std::filesystem::path& file, const LockWaiting& wait)
{
    switch (lockWholeFileWithin(fd, LockKind::Shared, lockWait(wait, file))) {
    case LockResult::Locked:
    // Unlocked means the file system has no locks; reading goes on as if locked.
    case LockResult::Unlocked:
        return;
    case LockResult::TimedOut:
        throwReadError(file, std::to_string(wait.longest.count())
                           + " 秒待っても、書き込み中のプログラムがロックを放しません。書き込みが終わってから、もう一度読み込んでください");
    case LockResult::Stopped:
        throwReadError(file, "ロックが放されるのを待つのをやめました");
    case LockResult::Failed:
        // throwReadError never returns, so only Failed reaches the errno message below.
        break;
    }
    throwReadError(file, "読み取りロックを取れません（" + systemReason(errno) + "）");
}

} // namespace stampora::records
