#pragma once

// The fcntl lock on a whole record file, and the one rule for when a file
// system that cannot lock lets the file be used without it. The clock
// (writing) and the records library (reading) both lock through here, so
// that they agree on when to go on unlocked.
namespace stampora {

enum class LockKind {
    Shared,     // reading: waits while a clock appends
    Exclusive,  // appending one line
};

// What an error of fcntl(F_SETLKW) means.
enum class LockError {
    TryAgain,      // a signal cut the wait short
    GoOnUnlocked,  // the file system has no locks: the clocks there write without one
    Fail,          // anything else
};

LockError lockErrorMeaning(int error);

enum class LockResult { Locked, Unlocked, Failed };

// Waits for the lock on all of the open file `fd`, waiting again after a
// signal. Unlocked where the file system has no locks; Failed with errno
// set otherwise. Closing the file releases the lock.
LockResult lockWholeFile(int fd, LockKind kind);

} // namespace stampora
