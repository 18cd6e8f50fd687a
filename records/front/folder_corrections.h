#pragma once

// A folder's corrections file applied to the stamps collected from its
// copies, for the timesheet and for the check alike: the 取消 taken away,
// the 追加 put in, and what the file holds that could not be taken said as
// findings beside the copies' own.
#include "records/check/check.h"
#include "records/corrections/corrections.h"
#include "records/corrections/corrections_file.h"
#include "records/reading/events.h"
#include "records/figures/shift_pairing.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace stampora::records {

struct FolderCorrections {
    CorrectionsFile file;
    std::vector<StampKey> voided;   // the recorded stamps taken away
};

// Reads `folder`'s corrections file and applies it to events[first..], the
// events collectEvents has just appended for folder number `folderIndex`:
// the voided ones leave, the added ones come at the end, ordered by
// correctionOrder. Its findings, and a 取消 that found nothing, go into
// `check`. Throws CorrectionError when the file cannot be read.
FolderCorrections correctFolderEvents(const std::filesystem::path& folder, std::size_t folderIndex,
                                      NumberTable& numbers, std::vector<Event>& events,
                                      std::size_t first, FolderFindings& check,
                                      const LockWaiting& wait = {});

// The same with the file already read: as it stands under the lock of a
// writer about to append to it.
FolderCorrections applyFolderCorrections(CorrectionsFile file, std::size_t folderIndex,
                                         NumberTable& numbers, std::vector<Event>& events,
                                         std::size_t first, FolderFindings& check);

// The check of `folder`'s corrections file against its records, into
// `check`. Throws CorrectionError when the file cannot be read.
void checkCorrections(const RecordFolder& folder, NumberTable& numbers, FolderFindings& check,
                      const LockWaiting& wait = {});

// Flags 修正 on the rows that lost a voided stamp: those of its number
// whose date is the stamp's or whose shift spans its minute, and a row
// without its 出勤 (or 退勤) up to a day's shift after (or before) it.
void markVoidedRows(std::vector<TimesheetRow>& rows, std::vector<StampKey> voided);

} // namespace stampora::records
