#pragma once

// Whether a folder's records, with its corrections so far, hold a stamp:
// what a 取消 of it would take away. The command line and the window ask the
// same question: first to find the folder (the window), then, decisively,
// under the corrections file's write lock just before the lines are
// appended, so that two clerks voiding one stamp at once cannot both.
#include "records/corrections/corrections_append.h"
#include "records/corrections/corrections_file.h"
#include "records/reading/reading_lock.h"

#include <filesystem>
#include <string>
#include <vector>

namespace stampora::records {

// The stamp is given as the records write it ("YYYY/MM/DD HH:MM" and its
// status word); one that reads as no stamp is not held. Throws ReadError or
// CorrectionError when the folder or its corrections file cannot be read,
// and after a lock wait that `locks` ended or that ran out.
bool folderHoldsStamp(const std::filesystem::path& folder, const std::string& number,
                      const std::string& time, const std::string& status,
                      const LockWaiting& locks = {});

// The first 取消 of `lines` that finds no stamp in `folder`'s records with
// the corrections `now` and the batch's lines before it applied, said as
// one line naming the folder and the stamp; empty when each finds its own.
// The records are read under their shared locks as `locks` says; throws
// as folderHoldsStamp.
std::string missingVoid(const std::filesystem::path& folder, const std::vector<CorrectionLine>& lines,
                        const CorrectionsFile& now, const LockWaiting& locks = {});

// The decision appendCorrections asks under its lock: missingVoid.
AppendDecision voidsMustBeHeld(const std::filesystem::path& folder,
                               const std::vector<CorrectionLine>& lines, const LockWaiting& locks);

} // namespace stampora::records
