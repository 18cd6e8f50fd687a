#include "records/base/office_file.h"

#include "records/base/file_holders.h"
#include "records/base/sha256_text.h"
#include "records/base/system_reason.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason)
{
    throw OfficeFileError(path, reason);
}

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "フォルダです";
    if (S_ISFIFO(mode))
        return "名前付きパイプ（FIFO）です";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "デバイスです";
    if (S_ISSOCK(mode))
        return "ソケットです";
    return "通常のファイルではありません";
}

// A FIFO or a device is named for what it is, before anything waits on it.
void refuseOtherThanFile(const std::filesystem::path& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        fail(path, "読みません（通常のファイルでなく、" + kindOf(st.st_mode) + "）");
}

std::int64_t modifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string megabytes(std::uint64_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// Reads to the end, but never past `limit`: a file that grows while it is
// read is refused as one that was too large from the start.
std::string readUpTo(int fd, const std::filesystem::path& path, std::uint64_t expected,
                     std::uint64_t limit)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(expected) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, "読めません（" + systemReason(errno) + "）");
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit)
            fail(path, "大きすぎるため読みません（" + megabytes(limit) + " まで）");
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace

OfficeFileSeen seenOf(std::string_view bytes, std::int64_t modified)
{
    return {true, bytes.size(), modified, sha256Hex(bytes)};
}

OfficeFileBytes readOfficeFile(const std::filesystem::path& path, std::uint64_t limit)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        fail(path, "読めません（" + systemReason(errno) + "）");
    refuseOtherThanFile(path, st);
    // O_NONBLOCK: the name may have become a FIFO since stat; opening it
    // then returns at once and fstat refuses it.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        fail(path, "読めません（" + systemReason(errno) + "）");
    if (::fstat(fd.get(), &st) != 0)
        fail(path, "読めません（" + systemReason(errno) + "）");
    refuseOtherThanFile(path, st);
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        fail(path, "大きすぎるため読みません（" + megabytes(static_cast<std::uint64_t>(st.st_size))
                       + "、" + megabytes(limit) + " まで）");
    OfficeFileBytes read;
    read.bytes = readUpTo(fd.get(), path, static_cast<std::uint64_t>(st.st_size), limit);
    // The time after reading: a write during the read moves it on, and the
    // next comparison sees the bytes differ anyway.
    if (::fstat(fd.get(), &st) != 0)
        fail(path, "読めません（" + systemReason(errno) + "）");
    read.seen = seenOf(read.bytes, modifiedNs(st));
    return read;
}

std::optional<std::string> replacementObstacle(const std::filesystem::path& path,
                                               const OfficeFileSeen& seen)
{
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return "調べられません（" + systemReason(errno) + "）";
    if (exists != seen.existed)
        return exists ? std::string("読み込んだ後に、ほかのプログラムがこのファイルを作りました")
                      : std::string("読み込んだ後に、このファイルが消されるか名前を変えられました");
    if (!exists)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return "通常のファイルでなくなっています（" + kindOf(st.st_mode) + "）";
    const std::string changed = "読み込んだ後に、ほかのプログラムがこのファイルを変更しました";
    if (static_cast<std::uint64_t>(st.st_size) != seen.size)
        return changed;
    // Same size: the bytes decide, whatever the time says (a time can stay
    // the same across two writes within one tick of the file system's clock).
    try {
        if (readOfficeFile(path, seen.size).seen.digest != seen.digest)
            return changed;
    } catch (const OfficeFileError&) {
        return changed;
    }
    // A spreadsheet leaves its lock file beside the name it opened: the
    // link's, or the file's own.
    if (auto holder = fileHolder(path))
        return holder;
    const std::filesystem::path target = throughLinks(path);
    return target == path ? std::nullopt : fileHolder(target);
}

OfficeFileSeen writeBackOfficeFile(const std::filesystem::path& path, std::string_view bytes,
                                   const OfficeFileSeen& seen, WriteBack mode)
{
    if (mode == WriteBack::Checked)
        if (const std::optional<std::string> obstacle = replacementObstacle(path, seen))
            throw WriteBackConflict(path.string() + ": " + *obstacle);
    ReplacingFile file(path);
    file.write(bytes);
    file.commit();
    struct stat st {};
    OfficeFileSeen written = seenOf(bytes, 0);
    if (::stat(path.c_str(), &st) == 0)
        written.modifiedNs = modifiedNs(st);
    return written;
}

} // namespace stampora::records
