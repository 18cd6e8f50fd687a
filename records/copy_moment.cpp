#include "records/copy_moment.h"

#include "core/record_journal.h"
#include "records/file_reading.h"
#include "records/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

// The three copies open together; closing releases their locks.
class OpenCopies {
public:
    OpenCopies() = default;
    ~OpenCopies()
    {
        for (const int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    OpenCopies(const OpenCopies&) = delete;
    OpenCopies& operator=(const OpenCopies&) = delete;

    // Opens the copy, if it is there as a regular file, and locks it; its
    // length under the lock, or wholeCopy.
    std::size_t lockedLength(std::size_t i, const std::filesystem::path& file,
                             const LockWaiting& wait)
    {
        // As readWhole opens it: a FIFO in its place must not hang the open.
        fds_[i] = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fds_[i] < 0) {
            if (errno == ENOENT)
                return wholeCopy;
            throwReadError(file, "開けません（" + systemReason(errno) + "）");
        }
        struct stat info {};
        if (::fstat(fds_[i], &info) != 0)
            throwReadError(file, "状態を読めません（" + systemReason(errno) + "）");
        if (!S_ISREG(info.st_mode))
            return wholeCopy;
        lockForReading(fds_[i], file, wait);
        if (::fstat(fds_[i], &info) != 0)
            throwReadError(file, "状態を読めません（" + systemReason(errno) + "）");
        return static_cast<std::size_t>(info.st_size);
    }

private:
    std::array<int, 3> fds_{-1, -1, -1};
};

std::array<std::size_t, 3> lengthsNow(const std::filesystem::path& directory,
                                      const LockWaiting& wait)
{
    // Locked in the order the clock appends in: a clock between two copies
    // is then mostly let finish the later one before it is locked.
    OpenCopies copies;
    std::array<std::size_t, 3> lengths{};
    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        lengths[i] = copies.lockedLength(i, directory / recordFileNames[i], wait);
    return lengths;
}

bool agree(const std::array<std::size_t, 3>& lengths)
{
    std::size_t first = wholeCopy;
    for (const std::size_t length : lengths) {
        if (length == wholeCopy)
            continue;
        if (first == wholeCopy)
            first = length;
        else if (length != first)
            return false;
    }
    return true;
}

} // namespace

std::array<std::size_t, 3> copyLengths(const std::filesystem::path& directory,
                                       const LockWaiting& wait)
{
    using Clock = std::chrono::steady_clock;
    // A clock between two copies syncs the folder before it takes the next
    // copy's lock, which on a disk takes some milliseconds: lengths that
    // differ are believed only when they stay as they are for longer. A
    // clock that crashed between two copies, or a copy really shorter,
    // costs a check that long; clocks that append without a pause, at most
    // `longest` before the lengths are taken as they are.
    constexpr std::chrono::milliseconds settled{150};
    constexpr std::chrono::milliseconds longest{2000};
    const Clock::time_point start = Clock::now();
    Clock::time_point since = start;
    std::chrono::microseconds pause{200};
    std::array<std::size_t, 3> lengths = lengthsNow(directory, wait);
    while (!agree(lengths)) {
        const Clock::time_point now = Clock::now();
        if (now - since >= settled || now - start >= longest)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        const std::array<std::size_t, 3> again = lengthsNow(directory, wait);
        if (again != lengths) {
            lengths = again;
            since = Clock::now();
            pause = std::chrono::microseconds(200);
        }
    }
    // A file of no size is read whole: the files of /proc, which hold more
    // than their size says, are read to their end as readWhole reads them.
    for (std::size_t& length : lengths)
        if (length == 0)
            length = wholeCopy;
    return lengths;
}

} // namespace stampora::records
