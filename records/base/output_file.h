#pragma once

// Where the timesheet goes: never onto a record file, and never half
// written over what was there before.
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace stampora::records {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OutputError when `output` names one of the record files of any of
// `folders`: by its place (through links and other spellings of the path,
// whether or not the record file exists yet) or by being the same file (a
// hard link, a symbolic link).
void refuseRecordFile(const std::filesystem::path& output,
                      const std::vector<std::filesystem::path>& folders);

// The file `path` leads to through symbolic links (each relative one from
// its own folder), whether or not that file exists; `path` itself when it
// is no link. Throws OutputError for a loop of links.
std::filesystem::path throughLinks(const std::filesystem::path& path);

// A new file made under a temporary name beside its target and renamed over
// the target by commit, once written and on disk. Until then the target is
// as it was; without commit the temporary file is removed. A target that
// is a symbolic link has the file it leads to replaced (the link stays);
// a file replaced keeps its owner, group and permissions (where the owner
// or group cannot be kept, the permissions are narrowed rather than left
// to others), and a new one gets the mode a new file gets.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // For writers that open the file by name; they must write it in place.
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void fail(const std::string& what, int error) const;

    void keepAccess();

    std::filesystem::path shown_;  // as the user named it, for messages
    std::filesystem::path target_; // through any links
    std::filesystem::path temporary_;
    int fd_ = -1;
};

} // namespace stampora::records
