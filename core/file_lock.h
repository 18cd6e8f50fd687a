#pragma once

// The fcntl lock on a whole record file, and the one rule for when a file
// system that cannot lock lets the file be used without it. The clock
// (writing) and the records library (reading) both lock through here, so
// that they agree on when to go on unlocked.
#include <chrono>
#include <functional>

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

enum class LockResult { Locked, Unlocked, Failed, TimedOut, Stopped };

// Waits for the lock on all of the open file `fd`, waiting again after a
// signal. Unlocked where the file system has no locks; Failed with errno
// set otherwise. Closing the file releases the lock.
LockResult lockWholeFile(int fd, LockKind kind);

// How long a reader waits for a writer's lock, and whom it tells.
struct LockWait {
    std::chrono::milliseconds longest{10'000};
    // A clock holds its lock for a moment while it appends a line: a wait
    // shorter than this is not announced.
    std::chrono::milliseconds quiet{200};
    std::function<void()> waiting;  // told once, when the wait outlasts `quiet`
    std::function<bool()> stop;     // asked while waiting; true ends the wait
};

// As lockWholeFile, but never past `wait.longest` (TimedOut) nor after
// `wait.stop` answers true (Stopped): the lock is tried without waiting and
// then again and again until the deadline. The clock keeps the blocking
// wait: its line must go in, however long a reader holds the file.
LockResult lockWholeFileWithin(int fd, LockKind kind, const LockWait& wait);

} // namespace stampora
