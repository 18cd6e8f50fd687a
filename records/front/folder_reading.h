#pragma once

// The one way every front reads the record folders it is given: each folder
// read once, checked, its events taken and then let go, one folder in memory
// at a time; then the timesheet of all of them together. A front that runs
// it in the background can stop it between folders and stages and follow
// its progress.
#include "records/check/check.h"
#include "records/reading/reading_lock.h"
#include "records/front/folder_corrections.h"
#include "records/reading/folder_copies.h"
#include "records/reading/folder_identity.h"
#include "records/figures/timesheet.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stampora::records {

struct FolderReading {
    std::filesystem::path directory;
    std::optional<FolderFindings> check;  // when the folder could be read
    // Why this folder keeps the timesheet from being made, naming the file
    // or folder: it could not be read, it holds none of the record files,
    // or its stamps are a folder's read before it (a copy of one or the other).
    std::string error;
};

struct TimesheetReading {
    std::vector<FolderReading> folders;   // in the order given
    // Only when every folder was read and holds record files: a timesheet
    // that silently lacks a folder would underpay someone.
    std::optional<Timesheet> sheet;

    // The first folder's error, or nothing.
    const FolderReading* failed() const;
};

enum class ReadingStage { Reading, Checking, Collecting, Building };

// Steps of the work: three per folder and the building at the end.
inline std::size_t readingSteps(std::size_t folders) { return folders * 3 + 1; }
// The number of steps done before `stage` of folder `folder` begins
// (Building: of all folders).
std::size_t readingStep(std::size_t folder, ReadingStage stage);

struct ReadingHooks {
    // Asked before each stage; when it answers true the work ends at once.
    std::function<bool()> stop;
    // Told as each stage begins.
    std::function<void(std::size_t folder, ReadingStage stage)> progress;
    // How long a file locked by its writer is waited for, and whom that is
    // told; a wait ends too when `stop` answers true.
    LockWaiting locks;
};

// One folder's pass, the steps every front takes in this order: its copies
// read, checked, refused when it holds no record file or is a copy of a
// folder passed before, its events appended to `events`, and its
// corrections file applied to them unless `withCorrections` is false. Any
// failure is the folder's error in `done`; `done.check` is set once its
// copies were read. What the corrections file held and voided is left in
// `corrected`. False when `stage` answered false (stopped).
struct FolderSteps {
    std::function<bool(ReadingStage stage)> stage; // asked as each stage begins; false stops
    LockWaiting locks;
    bool withCorrections = true;
    bool moreFolders = true; // folders still to come, to be compared with this one
};
bool passFolder(const std::filesystem::path& folder, std::size_t index, NumberTable& numbers,
                CopyFinder& copies, std::vector<Event>& events, FolderReading& done,
                FolderCorrections& corrected, const FolderSteps& steps);

// Reads, checks and collects every folder, going on past one that cannot be
// read so that each gets its check, then builds the timesheet if every one
// was read, with the 社員名簿 when one is given. Nothing when stopped. Each
// folder's corrections file is applied to its stamps unless
// `withCorrections` is false (the clock's stamps alone, for an audit); one
// that cannot be read is the folder's error.
std::optional<TimesheetReading> readTimesheet(const std::vector<std::filesystem::path>& folders,
                                              const DateRange& range,
                                              const FigureSettings& settings,
                                              const ReadingHooks& hooks = {},
                                              bool withCorrections = true,
                                              std::shared_ptr<const StaffList> staff = nullptr);

// What a timesheet made from this folder leaves out or had to reconcile,
// each naming the file or folder: a missing copy, bad lines, differing
// copies, and each line of its corrections file not taken.
std::vector<std::string> timesheetWarnings(const FolderFindings& check);

} // namespace stampora::records
