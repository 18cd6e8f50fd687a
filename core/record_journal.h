#pragma once

#include "core/record_line.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace stampora {

// The record files, in the order every record is appended to them.
inline constexpr std::array<std::string_view, 3> recordFileNames{
    "stampora.dat", "stampora.bak", "stampora.bak1"};

// A failed append. code() is the platform's errno (generic category) and
// what() names the file; the rest tells which record files hold the line.
class JournalError : public std::system_error {
public:
    // What the failing file holds of this record's line.
    enum class FailedFile {
        Unchanged,     // nothing of the line: never written or cut back
        MayHoldPart,   // the cut-back was impossible: a part may remain
        MayHoldWhole,  // written and synced, but close or the folder's sync failed
    };

    JournalError(int error, std::size_t fileIndex, std::filesystem::path file,
                 FailedFile state);

    // 0 for "stampora.dat", 1 for "stampora.bak", 2 for "stampora.bak1".
    // The files before it received the line, those after it did not.
    std::size_t fileIndex() const noexcept { return fileIndex_; }
    const std::filesystem::path& file() const noexcept { return file_; }
    FailedFile failedFile() const noexcept { return state_; }

private:
    std::size_t fileIndex_ = 0;
    std::filesystem::path file_;
    FailedFile state_ = FailedFile::Unchanged;
};

// A report of a failed record for whoever looks after the record files, in
// Japanese: the error's number and description, the failing file, and which
// record files did and did not receive the line. Any other system_error
// (the converter missing) struck before a file was touched.
std::string failureReport(const std::system_error& error);

// Appends each record as one line to the three record files in `directory`,
// one file after another, each opened, written, synced and closed, and its
// folder synced, before the next is opened. A file that ends in a torn piece
// of a line gets CR LF before the new line, so every record starts a line of
// its own. Holds nothing between records.
class RecordJournal {
public:
    explicit RecordJournal(std::filesystem::path directory = ".");

    // Returns once the line, and the folder entry of each file, is on disk in
    // all three files. Stops at the first failure and throws JournalError;
    // nothing is retried.
    void append(const StampRecord& record) const;

    const std::filesystem::path& directory() const noexcept { return directory_; }

private:
    std::filesystem::path directory_;
};

} // namespace stampora
