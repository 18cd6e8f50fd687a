#pragma once

// A copy of a record folder (taken onto a USB stick, kept as a backup) read
// beside the folder would count each stamp twice and split every shift into
// faults. Two clocks never record the same stamps, so a folder whose stamps
// are all among another's is taken for a copy of it. A small overlap (the
// same number, minute and kind at two clocks) is no copy: every stamp of one
// must be in the other.
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace stampora::records {

// The distinct stamps of a folder's copies together (empty records left
// out): for each number as written, its day, minute and kind in one word
// that orders as they do. Eight bytes a stamp, taken in one pass over the
// copies' stamps, which already stand in that order within each number.
class FolderStamps {
public:
    FolderStamps() = default;
    FolderStamps(const RecordFolder& folder, const NumberTable& numbers);

    bool empty() const { return moments_.empty(); }
    std::size_t size() const { return moments_.size(); }
    // Every stamp of this folder is one of `other`'s, and there is one.
    bool within(const FolderStamps& other) const;

private:
    // One number's stamps: moments_[begin, end).
    struct Run {
        std::string number;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // The run of `number`, or nothing.
    const Run* runOf(const std::string& number) const;

    std::vector<Run> runs_;                 // by number's text
    std::vector<std::uint64_t> moments_;    // ascending within each run, distinct
};

// One holds the same stamps as the other: all of one's are the other's.
bool sameStamps(const FolderStamps& a, const FolderStamps& b);

// The folders read so far, each with its stamps, to find a copy among them.
class CopyFinder {
public:
    // Empty when `folder` holds stamps of its own, which are then kept to
    // compare the next folders with; otherwise why it is refused, naming
    // the folder read earlier that it is a copy of (or that is its copy).
    // Without `more` folders to come, its stamps are not kept, and are not
    // even taken when there is none to compare them with: a single folder
    // costs nothing here.
    std::string add(const RecordFolder& folder, const NumberTable& numbers, bool more = true);

private:
    std::vector<std::pair<std::filesystem::path, FolderStamps>> seen_;
};

// Why `later` is refused beside `earlier`, naming both.
std::string copyOfFolderText(const std::filesystem::path& later,
                             const std::filesystem::path& earlier);

// `folder` holds none of the three record files.
std::string withoutRecordsText(const std::filesystem::path& folder);

// Throws ReadError naming the folder when it holds none of the three record
// files: it is no record folder, and a timesheet without it would lack
// whatever it was meant to hold.
void refuseFolderWithoutRecords(const RecordFolder& folder);

// Why `added` must not join the folders `listed`: it holds none of the
// record files, or the same stamps as one of them. Empty when it may join,
// also when it or a listed folder cannot be read: reading them all then
// says why. Reads the folders, one at a time.
std::string refusalToAdd(const std::vector<std::filesystem::path>& listed,
                         const std::filesystem::path& added);

} // namespace stampora::records
