#include "records/reading/file_reading.h"

#include "records/base/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

// Closes on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// The start of the line that holds `at` in `bytes`.
std::size_t lineStart(std::string_view bytes, std::size_t at)
{
    const std::size_t lastLf = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    return lastLf == std::string_view::npos ? 0 : lastLf + 1;
}

// Reads the locked file `fd`, of `size` bytes when it was locked, a piece
// at a time for as long as it agrees with `reference`, then the rest whole.
FileReading readAgainst(int fd, const std::filesystem::path& file, std::string_view reference,
                        std::size_t size, FileBytes& bytes)
{
    // Pieces small enough to be still in the cache when they are compared.
    constexpr std::size_t pieceSize = std::size_t{256} << 10;
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceSize);
    FileReading reading{ReadResult::Bytes, 0};
    for (;;) {
        const ssize_t n = ::read(fd, piece.get(), pieceSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwReadError(file, "読めません（" + systemReason(errno) + "）");
        }
        if (n == 0) {
            if (reading.offset == reference.size()) {
                reading.result = ReadResult::SameAsReference;
            } else {
                const std::size_t start = lineStart(reference, reading.offset);
                bytes.append(reference.substr(start, reading.offset - start));
                reading.offset = start;
            }
            return reading;
        }
        const std::string_view got(piece.get(), static_cast<std::size_t>(n));
        const std::string_view same = reference.substr(reading.offset, got.size());
        if (same != got) {
            // Kept from the start of the line that differs: the reference's
            // bytes up to the difference, then the file's.
            const auto differs = static_cast<std::size_t>(
                std::mismatch(same.begin(), same.end(), got.begin()).first - same.begin());
            const std::size_t start = lineStart(reference, reading.offset + differs);
            const std::size_t fromReference = reading.offset + differs - start;
            const std::size_t rest = std::max(size - std::min(size, reading.offset), got.size());
            bytes.reserve(fromReference + rest + 4096);
            bytes.append(reference.substr(start, fromReference));
            bytes.append(got.substr(differs));
            const std::size_t readTo = reading.offset + got.size();
            reading.offset = start;
            // Closing releases the lock.
            bytes.readRest(fd, size - std::min(size, readTo), file);
            return reading;
        }
        reading.offset += got.size();
    }
}

// `reading` of a file, against `reference`, cut to the file's first
// `length` bytes.
void cutReading(FileReading& reading, FileBytes& bytes, std::string_view reference,
                std::size_t length)
{
    const std::size_t kept = reading.result == ReadResult::Bytes ? bytes.view().size() : 0;
    const std::size_t offset = reading.result == ReadResult::Bytes ? reading.offset : 0;
    if (reading.result == ReadResult::Missing
        || (reading.result == ReadResult::SameAsReference && length >= reference.size())
        || (reading.result == ReadResult::Bytes && length >= offset + kept))
        return;
    if (reading.result == ReadResult::Bytes && length > offset) {
        bytes.cut(length - offset);
        if (!reference.empty() && length == reference.size()
            && bytes.view() == reference.substr(offset))
            reading = {ReadResult::SameAsReference, reference.size()};
        return;
    }
    // What is left is the reference's first `length` bytes, which a
    // reading without reference holds from 0.
    if (reference.empty()) {
        bytes.cut(length);
        return;
    }
    if (length == reference.size()) {
        reading = {ReadResult::SameAsReference, reference.size()};
        return;
    }
    const std::size_t start = lineStart(reference, length);
    bytes.clear();
    bytes.append(reference.substr(start, length - start));
    reading = {ReadResult::Bytes, start};
}

} // namespace

void throwReadError(const std::filesystem::path& place, const std::string& why)
{
    throw ReadError(place.string() + ": " + why);
}

FileBytes::~FileBytes()
{
    if (data_ != nullptr)
        ::munmap(data_, capacity_);
}

void FileBytes::reserve(std::size_t capacity)
{
    if (capacity <= capacity_)
        return;
    // Grown in place or moved by the kernel, without a copy, and the pages
    // already filled stay filled: the next backup read into them costs no
    // fresh pages.
    void* block = data_ != nullptr
        ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
        : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char*>(block);
    capacity_ = capacity;
    // Huge pages asked for the whole block, never for a part: advice on a
    // part would cut the mapping in two, and mremap grows only a mapping
    // that is one piece. Only advice: where the kernel has none to give,
    // the block works as it is.
    ::madvise(data_, capacity_, MADV_HUGEPAGE);
}

void FileBytes::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    reserve(size_ + bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void FileBytes::readRest(int fd, std::size_t expected, const std::filesystem::path& file)
{
    reserve(size_ + expected + 4096);
    for (;;) {
        if (size_ == capacity_)
            reserve(capacity_ * 2);
        const ssize_t n = ::read(fd, data_ + size_, capacity_ - size_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwReadError(file, "読めません（" + systemReason(errno) + "）");
        }
        if (n == 0)
            return;
        size_ += static_cast<std::size_t>(n);
    }
}

FileReading readWhole(const std::filesystem::path& file, FileBytes& bytes,
                      std::string_view reference, const LockWaiting& wait, std::size_t length)
{
    bytes.clear();
    // O_NONBLOCK: a FIFO in place of a record file must not hang the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            // A link to nothing is there, only its target is not: not a
            // missing record file.
            std::error_code error;
            if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error)))
                throwReadError(file, "リンクですが、リンク先の "
                                   + std::filesystem::read_symlink(file, error).string()
                                   + " がありません");
            return {};
        }
        throwReadError(file, "開けません（" + systemReason(errno) + "）");
    }
    const FileHandle handle(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throwReadError(file, "状態を読めません（" + systemReason(errno) + "）");
    if (S_ISDIR(info.st_mode))
        throwReadError(file, "ファイルではなくフォルダです");
    if (!S_ISREG(info.st_mode))
        throwReadError(file, "通常のファイルではありません");
    // A clock holds the write lock while it appends one line, so once this
    // returns no line is half written.
    lockForReading(fd, file, wait);
    // Its size once locked: a clock may have appended since the open.
    if (::fstat(fd, &info) != 0)
        throwReadError(file, "状態を読めません（" + systemReason(errno) + "）");
    const auto size = static_cast<std::size_t>(info.st_size);

    FileReading reading{ReadResult::Bytes, 0};
    if (!reference.empty())
        reading = readAgainst(fd, file, reference, size, bytes);
    else
        bytes.readRest(fd, size, file); // closing releases the lock
    cutReading(reading, bytes, reference, length);
    return reading;
}

} // namespace stampora::records
