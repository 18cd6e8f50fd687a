/*
 * Every front reads its record folders through here. passFolder takes one folder through reading,
 * checking, refusal and collecting, sharing a NumberTable, a CopyFinder and one event list with
 * the folders before it. readTimesheet runs passFolder over each folder in turn, gathering the
 * corrections files' lines and the voided stamps, and builds the timesheet only after every folder
 * has passed without an error. A stage callback is asked before each stage, so stopping and
 * progress both happen there. timesheetWarnings then puts a folder's findings into lines that name
 * their files.
 */
#include "records/front/folder_reading.h"

#include "records/reading/file_reading.h"
#include "records/reading/folder_copies.h"
#include "records/front/folder_corrections.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"
#include "records/base/system_reason.h"

#include <algorithm>
#include <new>
#include <utility>

namespace stampora::records {
namespace {

// What the timesheet did with a corrections file's finding.
std::string_view leftOutText(CorrectionFault fault)
{
    // A wrong header leaves out the whole file's corrections, HeaderCut and NothingToVoid add
    // nothing after the finding's own text, and any other fault left out only its own line.
    switch (fault) {
    case CorrectionFault::WrongHeader:
        return "。このファイルの修正は使いませんでした";
    case CorrectionFault::HeaderCut:
    case CorrectionFault::NothingToVoid:
        return "";
    default:
        return "。この行の修正は使いませんでした";
    }
}

} // namespace

// The scan follows the given order, so the pointer is to the earliest folder with an error, which
// lives as long as `folders`.
const FolderReading* TimesheetReading::failed() const
{
    for (const FolderReading& folder : folders)
        if (!folder.error.empty())
            return &folder;
    return nullptr;
}

// Reading, Checking and Collecting sit at folder * 3 plus 0, 1 and 2; Building is asked with the
// folder count. For 2 folders, folder 1's Collecting is step 5, and Building is step 6 of
// readingSteps(2) = 7.
std::size_t readingStep(std::size_t folder, ReadingStage stage)
{
    // Building's own enum value would add 3 more, running past the last step.
    if (stage == ReadingStage::Building)
        return folder * 3;
    return folder * 3 + static_cast<std::size_t>(stage);
}

bool passFolder(const std::filesystem::path& folder, std::size_t index, NumberTable& numbers,
                CopyFinder& copies, std::vector<Event>& events, FolderReading& done,
                FolderCorrections& corrected, const FolderSteps& steps)
{
    // Without a stage callback every stage goes ahead.
    const auto go = [&steps](ReadingStage what) { return !steps.stage || steps.stage(what); };
    done.directory = folder;
    if (!go(ReadingStage::Reading))
        return false;
    try {
        // Let go of on return: only its events stay.
        const RecordFolder records = readFolder(folder, numbers, steps.locks);
        if (!go(ReadingStage::Checking))
            return false;
        // The findings are kept before any refusal, so a folder refused for having no records or
        // for being a copy still shows its check.
        done.check = findFaults(records, numbers);
        refuseFolderWithoutRecords(records);
        // A copy of a folder passed before is this folder's error. The answer is still true, not
        // stopped, so the next folder is read.
        done.error = copies.add(records, numbers, steps.moreFolders);
        if (!done.error.empty())
            return true;
        if (!go(ReadingStage::Collecting))
            return false;
        // The corrections of this folder touch only the events appended from here, never those of
        // earlier folders.
        const std::size_t first = events.size();
        collectEvents(records, index, events);
        if (steps.withCorrections)
            corrected = correctFolderEvents(folder, index, numbers, events, first, *done.check,
                                            steps.locks);
    } catch (const std::runtime_error& e) { // ReadError, CorrectionError
        // Any read or corrections failure becomes this folder's error, and true lets readTimesheet
        // go on, so every folder gets its check.
        done.error = e.what();
    } catch (const std::bad_alloc&) {
        done.error = folder.string() + ": " + std::string(outOfMemoryReason);
    }
    return true;
}

std::optional<TimesheetReading> readTimesheet(const std::vector<std::filesystem::path>& folders,
                                              const DateRange& range,
                                              const FigureSettings& settings,
                                              const ReadingHooks& hooks, bool withCorrections,
                                              std::shared_ptr<const StaffList> staff)
{
    // Stop is asked before progress is told, so a stopped stage is never announced.
    const auto stage = [&](std::size_t folder, ReadingStage what) {
        if (hooks.stop && hooks.stop())
            return false;
        if (hooks.progress)
            hooks.progress(folder, what);
        return true;
    };

    // Lock waits end when the reading is stopped too, unless the hooks gave the waits a stop of
    // their own.
    LockWaiting locks = hooks.locks;
    if (!locks.stop)
        locks.stop = hooks.stop;

    TimesheetReading reading;
    NumberTable numbers;
    std::vector<Event> events;
    std::vector<SheetCorrection> corrections;
    std::vector<StampKey> voided;
    bool correctionsFile = false;
    CopyFinder copies;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        FolderReading& done = reading.folders.emplace_back();
        FolderCorrections corrected;
        const FolderSteps steps{[&](ReadingStage what) { return stage(f, what); }, locks,
                                withCorrections, f + 1 < folders.size()};
        // False only when stopped: a folder's error does not end the loop.
        if (!passFolder(folders[f], f, numbers, copies, events, done, corrected, steps))
            return std::nullopt;
        correctionsFile = correctionsFile || corrected.file.exists;
        voided.insert(voided.end(), corrected.voided.begin(), corrected.voided.end());
        for (Correction& c : corrected.file.corrections)
            corrections.push_back({folders[f], std::move(c)});
    }
    // Building is told with the folder count as its folder, which readingStep turns into the steps
    // before it.
    if (!stage(folders.size(), ReadingStage::Building))
        return std::nullopt;
    // The reading is returned with its folders' errors and no sheet.
    if (reading.failed() != nullptr)
        return reading;
    try {
        reading.sheet = buildTimesheet(std::move(events), std::move(numbers), range, settings,
                                       std::move(staff));
        // Rows that lost a voided stamp are flagged after the sheet is built, and totalUp then
        // counts the totals again with those flags.
        if (!voided.empty()) {
            markVoidedRows(reading.sheet->rows, std::move(voided));
            totalUp(*reading.sheet);
        }
        reading.sheet->correctionsFile = correctionsFile;
        reading.sheet->corrections = std::move(corrections);
    } catch (const std::bad_alloc&) {
        // Told as the first folder's error: the window and the command line
        // show every folder's.
        if (reading.folders.empty())
            throw;
        // Any sheet made before the failure is dropped.
        reading.sheet.reset();
        reading.folders.front().error = std::string(outOfMemoryReason);
    }
    return reading;
}

std::vector<std::string> timesheetWarnings(const FolderFindings& check)
{
    std::vector<std::string> warnings;
    for (const Finding& finding : check.findings) {
        // A bad-lines warning comes only when the copy's count of bad lines is above zero.
        if (finding.kind == FindingKind::MissingCopy)
            warnings.push_back(check.files[finding.copy].string() + " がありません");
        else if (finding.kind == FindingKind::CopyLines && check.badLinesOf[finding.copy] > 0)
            warnings.push_back(check.files[finding.copy].string() + " の不正な行 "
                               + std::to_string(check.badLinesOf[finding.copy])
                               + " 行を除きました（stampora-records check で確かめてください）");
        else if (finding.kind == FindingKind::LongNumber)
            warnings.push_back(check.files[finding.copy].string() + " " + std::to_string(finding.line)
                               + "行目: " + finding.what + "。この行を除きました");
    }
    if (check.counts.differences > 0)
        warnings.push_back(check.directory.string() + " の写しに違いが "
                           + std::to_string(check.counts.differences)
                           + " 件あります。写しを合わせた記録を使いました");
    // Each corrections finding is named by the folder's corrections file, followed by what the
    // timesheet did with it.
    for (const CorrectionFinding& finding : check.correctionFindings)
        warnings.push_back((check.directory / correctionsFileName).string() + ": "
                           + findingText(finding) + std::string(leftOutText(finding.fault)));
    return warnings;
}

} // namespace stampora::records
