/*
 * Wraps the raw POSIX steps of an append: ignoring SIGXFSZ once, writing until done, truncating a
 * failed append back, and syncing a folder, each returning false on failure.
 */
#include "core/durable_write.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora {

void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    });
}

bool writeAll(int fd, std::string_view bytes, std::size_t& written)
{
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A zero-byte write becomes EIO, so the caller has an errno to report and the loop
            // cannot spin.
            if (n == 0)
                errno = EIO;
            return false;
        }
    }
    return true;
}

bool cutBack(int fd, off_t length, std::size_t added)
{
    struct stat now {};
    // Example: a noted length of 100 with 20 bytes added needs a size of exactly 120; any other
    // size is left alone.
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)
        || now.st_size != length + static_cast<off_t>(added))
        return false;
    return ::ftruncate(fd, length) == 0 && ::fdatasync(fd) == 0;
}

bool syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL: this file system has no directory sync; there is nothing to wait for.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        // close may overwrite errno, so fsync's error is saved and restored.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

} // namespace stampora
