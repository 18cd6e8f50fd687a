#pragma once

// A record file read whole, under its shared lock so that no line a clock is
// appending is read half written, into one buffer of its own; a backup
// compared with .dat as it is read, so that bytes equal to .dat's are not
// kept twice.
#include "records/reading/reading_lock.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stampora::records {

// A record file or folder that cannot be read; what() names it and says why.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ReadError: "`place`: `why`".
[[noreturn]] void throwReadError(const std::filesystem::path& place, const std::string& why);

// A file's bytes, read straight into place: a std::string would first
// write every byte that read() then writes again. The block is mapped for
// it alone, so that it goes back to the system the moment it is let go,
// for the timesheet made next to use, rather than stay with the allocator.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::string_view view() const { return {data_, size_}; }
    void clear() { size_ = 0; }
    // Keeps the first `size` bytes only.
    void cut(std::size_t size) { size_ = size < size_ ? size : size_; }
    // Room for `capacity` bytes in all; what was read is kept.
    void reserve(std::size_t capacity);
    void append(std::string_view bytes);
    // Reads to the end of the file. Room for a little more than the file
    // held when it was locked lets the read that finds the end need none.
    void readRest(int fd, std::size_t expected, const std::filesystem::path& file);

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class ReadResult { Missing, SameAsReference, Bytes };

struct FileReading {
    ReadResult result = ReadResult::Missing;
    // The file's bytes before this offset are the reference's and were not
    // kept; the bytes read hold the rest. Where the file and the reference
    // differ, the offset starts the line (it follows a LF or is 0) in which
    // they first differ, or where the shorter of them ends.
    std::size_t offset = 0;
};

// Reads the whole file into `bytes`. As long as it agrees with `reference`
// nothing is kept: a backup that matches .dat costs a comparison, and one
// that differs, only what follows its first difference. A missing file is
// ReadResult::Missing; anything else that stops the file from being read
// throws ReadError, also a writer's lock not released as `wait` says. Only
// the first `length` bytes count: what clocks appended since the folder's
// moment (records/copy_moment.h). Opens nothing for writing.
FileReading readWhole(const std::filesystem::path& file, FileBytes& bytes,
                      std::string_view reference = {}, const LockWaiting& wait = {},
                      std::size_t length = std::string_view::npos);

} // namespace stampora::records
