#include "records/reading/copy_moment.h"

#include "core/record_journal.h"
#include "records/reading/file_reading.h"
#include "records/base/system_reason.h"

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

    // Whether copies of `lengths` can be what a clock between two copies
    // leaves: each copy no longer than the one before it, and ending in the
    // bytes that stand there in the one before it. Otherwise the copies
    // differ however long one waits.
    bool couldBeAppending(const std::array<std::size_t, 3>& lengths) const
    {
        std::size_t before = wholeCopy;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (lengths[i] == wholeCopy)
                continue;
            if (before != wholeCopy
                && (lengths[i] > lengths[before] || !sameEnd(before, i, lengths[i])))
                return false;
            before = i;
        }
        return true;
    }

private:
    // Whether copies `a` and `b` hold the same bytes just before `end`.
    bool sameEnd(std::size_t a, std::size_t b, std::size_t end) const
    {
        constexpr std::size_t span = 4096;
        const std::size_t n = std::min(span, end);
        std::array<char, span> x{};
        std::array<char, span> y{};
        const auto at = static_cast<off_t>(end - n);
        return readAt(fds_[a], x.data(), n, at) && readAt(fds_[b], y.data(), n, at)
            && std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin());
    }

    // False where the bytes cannot be read: reading the copy says why.
    static bool readAt(int fd, char* into, std::size_t n, off_t at)
    {
        while (n > 0) {
            const ssize_t got = ::pread(fd, into, n, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            into += got;
            n -= static_cast<std::size_t>(got);
            at += got;
        }
        return true;
    }

    std::array<int, 3> fds_{-1, -1, -1};
};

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

struct Moment {
    std::array<std::size_t, 3> lengths{};
    // The lengths differ as a clock between two copies leaves them.
    bool appending = false;
};

Moment momentNow(const std::filesystem::path& directory, const LockWaiting& wait)
{
    // Locked in the order the clock appends in: a clock between two copies
    // is then mostly let finish the later one before it is locked.
    OpenCopies copies;
    Moment moment;
    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        moment.lengths[i] = copies.lockedLength(i, directory / recordFileNames[i], wait);
    moment.appending = !agree(moment.lengths) && copies.couldBeAppending(moment.lengths);
    return moment;
}

} // namespace

std::array<std::size_t, 3> copyLengths(const std::filesystem::path& directory,
                                       const LockWaiting& wait)
{
    using Clock = std::chrono::steady_clock;
    // A clock between two copies syncs the folder before it takes the next
    // copy's lock, which on a disk takes some milliseconds: lengths that
    // differ so are believed only when they stay as they are for longer. A
    // clock that stopped between two copies, or a copy really short at its
    // end, costs a check that long; clocks that append without a pause, at
    // most `longest` before the lengths are taken as they are.
    constexpr std::chrono::milliseconds settled{150};
    constexpr std::chrono::milliseconds longest{2000};
    const Clock::time_point start = Clock::now();
    Clock::time_point since = start;
    std::chrono::microseconds pause{200};
    Moment moment = momentNow(directory, wait);
    while (moment.appending) {
        const Clock::time_point now = Clock::now();
        if (now - since >= settled || now - start >= longest)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        const Moment again = momentNow(directory, wait);
        if (again.lengths != moment.lengths) {
            since = Clock::now();
            pause = std::chrono::microseconds(200);
        }
        moment = again;
    }
    std::array<std::size_t, 3> lengths = moment.lengths;
    // A file of no size is read whole: the files of /proc, which hold more
    // than their size says, are read to their end as readWhole reads them.
    for (std::size_t& length : lengths)
        if (length == 0)
            length = wholeCopy;
    return lengths;
}

} // namespace stampora::records
