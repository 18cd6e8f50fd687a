#pragma once

// stampora-records correct: one stamp added to, or voided in, a folder's
// corrections file, apart from the parsing of the command line. The record
// files are only read.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace stampora::records {

struct CorrectRequest {
    std::filesystem::path folder;
    bool add = false;        // --add
    bool voids = false;      // --void
    std::string number;      // --number
    std::string time;        // --time: "YYYY-MM-DD HH:MM" or "YYYY/MM/DD HH:MM"
    std::string status;      // --status: 出勤 外出 復帰 退勤
    std::string reason;      // --reason
    std::string by;          // --by; empty: the login name
    std::string wait;        // --wait: seconds for another program's lock; empty: 10
};

// The records' "YYYY/MM/DD HH:MM" for either form --time takes; `text`
// itself when it has neither shape (batchProblem then says why).
std::string recordTimeText(const std::string& text);

// Writes the correction; exit 0 once it is on disk, 2 with one line on
// `err` saying why and nothing written. A 取消 is written only if its stamp
// stands in the folder's records with the corrections so far, decided
// under the corrections file's write lock. A lock held by another program
// is waited for as --wait says, the wait said on `err` at once.
int runCorrect(const CorrectRequest& request, std::ostream& out, std::ostream& err);

} // namespace stampora::records
