#pragma once

// Whether another program holds a file open that is about to be replaced:
// a spreadsheet program leaves a lock file beside the file it has open
// (`.~lock.NAME#`, `~$NAME`), others lock the file itself (fcntl, flock).
// Replacing it under them loses their changes or theirs overwrite ours, so
// the clerk is told first.
#include <filesystem>
#include <optional>
#include <string>

namespace stampora::records {

// Why `file` seems to be open in another program, in the clerk's words
// (naming the lock file or the locking process); nothing when it is not,
// or when `file` does not exist.
std::optional<std::string> fileHolder(const std::filesystem::path& file);

} // namespace stampora::records
