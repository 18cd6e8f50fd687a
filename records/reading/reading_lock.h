#pragma once

// The shared lock a reader of the records takes on a file a clock (or the
// correct command) writes under its own lock: waited for only so long, the
// wait announced, naming the file, and ended early when the front says so.
#include "core/file_lock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace stampora::records {

struct LockWaiting {
    std::chrono::seconds longest{10};
    // Told once a file's lock has been found taken for a moment longer than
    // a clock's append: the front says so (lockWaitingText) at once.
    std::function<void(const std::filesystem::path& file)> waiting;
    // Asked while waiting; true ends the wait with a ReadError.
    std::function<bool()> stop;
};

// The words for the announcement: which file, and that the program writing
// it is waited for, and for how long at most.
std::string lockWaitingText(const std::filesystem::path& file, std::chrono::seconds longest);

// The core's wait for `file`'s lock as `wait` says; it refers to `wait`,
// which must outlive it. The writers of the records' side wait so too.
LockWait lockWait(const LockWaiting& wait, const std::filesystem::path& file);

// Takes the shared lock of `fd`, the open file `file`, as `wait` says.
// Throws ReadError naming the file when the wait ends without it or the
// lock cannot be taken; where the file system has no locks it goes on
// without one, as the writers there do.
void lockForReading(int fd, const std::filesystem::path& file, const LockWaiting& wait);

} // namespace stampora::records
