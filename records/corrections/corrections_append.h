#pragma once

// Writing corrections: lines appended to a folder's corrections file the
// way the clock appends its records, and never a byte of the record files.
// The file is opened for appending (created when missing, never through a
// symbolic link), locked, read to find where the 検査値 chain stands, and
// the lines written in one write, fdatasync'd and the folder synced. A
// write or sync that fails cuts the file back to its length before; a torn
// last line left by something else stays, and the new lines start on a line
// of their own after CR LF. A file of 0 bytes, or one whose head was cut
// short, gets its head (or the rest of it) in the same write.
#include "core/record_line.h"
#include "records/corrections/corrections_file.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace stampora::records {

// One stamp added or voided: number, time ("YYYY/MM/DD HH:MM") and status
// ("出勤" …) as the record files hold them.
struct CorrectionLine {
    CorrectionAction action = CorrectionAction::Add;
    StampRecord stamp;
};

// What one correction writes: its lines share the time, the person, the
// login and the reason.
struct CorrectionBatch {
    std::string madeAt;   // correctionTimeText (correction_time.h)
    std::string by;       // the name the person gives; required
    std::string login;    // currentLogin()
    std::string reason;   // required, one line
    std::vector<CorrectionLine> lines;
};

// The account the program runs as (its effective user's name), or its
// number where the system knows no name for it.
std::string currentLogin();

// A batch made now by this account: madeAt from `now`, login from
// currentLogin().
CorrectionBatch correctionBatch(std::string by, std::string reason,
                                std::vector<CorrectionLine> lines,
                                std::time_t now = std::time(nullptr));

// A stamp moved to another time or turned into another kind: the 取消 of
// `from` and the 追加 of `to`, for one batch.
std::vector<CorrectionLine> changeOfStamp(const StampRecord& from, const StampRecord& to);

// Why `batch` cannot be written, as one Japanese line without the file's
// name: any field the reader would not take back (fieldFault: empty or
// only spaces, over a cell's 32,767 characters, a time not a real
// "YYYY/MM/DD HH:MM" of 1900..2099, an unknown status; bytes not UTF-8, a
// line break or another control character), no lines, or a stamp more than
// a day after 修正日時. Empty when it can. Whether a 取消 finds its stamp
// is for the caller that has the folder's stamps (AppendDecision).
std::string batchProblem(const CorrectionBatch& batch);

// Asked under the file's write lock with the file as it stands, before
// anything is written: why the batch may not go (one Japanese line naming
// the folder), or empty. Nothing another writer does can come between the
// answer and the write.
using AppendDecision = std::function<std::string(const CorrectionsFile& now)>;

// Appends the batch's lines to `folder`'s corrections file, all in one
// write, and returns once they and the folder entry are on disk. The file's
// write lock is waited for as `wait` says (announced, bounded, stoppable),
// and `decide` asked under it. Throws CorrectionError, one Japanese line
// naming the file (or folder) and the reason, with nothing written, for:
// batchProblem; what `decide` answers; a folder without any of the three
// record files; a corrections file that is a symbolic link, not a regular
// file, the same file as a record file, or not a corrections file (its
// head is wrong); a lock not had within `wait` or a wait stopped; and a
// folder or file that cannot be opened, locked, read, written or synced
// (the system's reason). Whatever `decide` throws goes through, nothing
// written. Should the cut-back of a failed write itself fail, or the folder
// sync after the lines were written, the message says that the lines may be
// in the file.
void appendCorrections(const std::filesystem::path& folder, const CorrectionBatch& batch,
                       const LockWaiting& wait = {}, const AppendDecision& decide = {});

} // namespace stampora::records
