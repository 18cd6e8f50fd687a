#pragma once

// The files a clerk keeps for the office side (the 社員名簿, and any other
// list it reads and writes back whole): read only when they are regular
// files of a sane size, and written back only over what was read.
//
// Reading opens without blocking and looks at what was opened, so that a
// FIFO, a device or a folder in the file's place (or a link to one) is
// refused at once rather than waited on or read for ever. What was read is
// remembered as an OfficeFileSeen, and writing back compares the file on
// disk with it: a list another program changed since (a spreadsheet's save
// writes a new file and renames it over the old) or holds open is not
// replaced unseen.
#include "records/base/output_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stampora::records {

// An office file that cannot be read; what() is "`path`: `reason`".
class OfficeFileError : public std::runtime_error {
public:
    OfficeFileError(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error(path.string() + ": " + reason), reason_(reason)
    {
    }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// What a file was when it was read: there or not, its size, its
// modification time and a digest of its bytes.
struct OfficeFileSeen {
    bool existed = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string digest; // SHA-256 of the bytes, in hex

    bool operator==(const OfficeFileSeen&) const = default;
};

// What was seen of the bytes `bytes`, read from a file of that
// modification time.
OfficeFileSeen seenOf(std::string_view bytes, std::int64_t modifiedNs);

struct OfficeFileBytes {
    std::string bytes;
    OfficeFileSeen seen;
};

// The whole of `path`, when it is a regular file (through links) of at most
// `limit` bytes. Throws OfficeFileError naming `path` for a file that is
// missing, cannot be opened or read, is not a regular file (naming what it
// is), or is larger than `limit` (naming the limit in MB).
OfficeFileBytes readOfficeFile(const std::filesystem::path& path, std::uint64_t limit);

// Why `path` must not be replaced unasked: it changed on disk since it was
// read as `seen` (appeared, went away, or holds other bytes), or another
// program holds it open (records/base/file_holders.h). Nothing when
// neither. A file of the same bytes whose time alone changed (touched,
// saved unchanged) has not changed.
std::optional<std::string> replacementObstacle(const std::filesystem::path& path,
                                               const OfficeFileSeen& seen);

// Thrown by writeBackOfficeFile when replacementObstacle finds a reason;
// the file is left as it was.
class WriteBackConflict : public OutputError {
public:
    using OutputError::OutputError;
};

enum class WriteBack {
    Checked,   // refuse with WriteBackConflict when the file changed or is held
    Overruled, // the clerk was asked and chose to replace it all the same
};

// Replaces `path` with `bytes`, durably (records/base/output_file.h): its
// owner, group and permissions kept, and when `path` is a symbolic link,
// its target replaced and the link left a link. Returns what was written,
// to compare the next write with. Throws WriteBackConflict (Checked only)
// and OutputError.
OfficeFileSeen writeBackOfficeFile(const std::filesystem::path& path, std::string_view bytes,
                                   const OfficeFileSeen& seen, WriteBack mode = WriteBack::Checked);

} // namespace stampora::records
