#pragma once

// The two commands of stampora-records, apart from the parsing of the
// command line: what they read, what they print and their exit status.
#include "records/base/user_request.h"
#include "records/figures/timesheet.h"
#include "records/reading/reading_lock.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace stampora::records {

// How long a file another program has locked is waited for: `text` is
// --wait's value, whole seconds 0..86400 ("10" when empty; UsageError
// otherwise). The wait is told on `err` as soon as it is more than a
// clock's moment, naming the file and the longest wait.
LockWaiting lockWaiting(const std::string& text, std::ostream& err);

// Reports on the three copies in each folder ("." when none is given) to
// `out`; read errors go to `err` and the other folders are still checked.
// With a 社員名簿 (`staff` not empty), also the numbers it lacks and the rows
// outside someone's employment, across all the folders; a list with a
// problem is refused before anything is read.
// A file locked by its writer is waited for at most `wait` seconds ("10"
// when empty), the wait told on `err` as it begins.
int runCheck(std::vector<std::filesystem::path> folders, std::ostream& out, std::ostream& err,
             const std::filesystem::path& staff = {}, const std::string& wait = {});

// Writes everyone's 出勤簿 to `file` as PDF: given by the program, which
// draws the pages with Qt, so that the commands themselves need none.
using BooksPdf = std::function<void(const Timesheet& sheet, const std::filesystem::path& file,
                                    const std::vector<std::filesystem::path>& folders)>;

struct TimesheetRequest {
    std::vector<std::filesystem::path> folders; // "." when empty
    std::string month;                          // "YYYY-MM", or empty
    std::string from;                           // "YYYY-MM-DD", or empty
    std::string to;                             // "YYYY-MM-DD", or empty
    std::string output;                         // a .xlsx, .csv or .pdf file, or "-" for CSV on `out`
    std::string encoding;                       // CSV only: "utf-8" (the default) or "cp932"
    std::string holiday;                        // the legal day off: "日" .. "土" or "none"; empty: 日
    std::string weekStart;                      // "日" .. "土"; empty: 日
    std::string weeklyHours;                    // "40" or "44"; empty: 40
    std::string closingDay{};                   // "1" .. "28" or "末"; empty: 末
    std::string agreementStart{};               // "1" .. "12"; empty: 4
    bool specialClause = false;
    bool noCorrections = false;                 // the clock's stamps alone
    std::string staff{};                        // the 社員名簿's CSV file, or empty
    std::string wait{};                         // seconds for a writer's lock; empty: 10
    BooksPdf booksPdf{};                        // for a .pdf output; none: refused
};

// Writes the timesheet; warnings (lines left out, copies that differ or are
// missing, numbers not on the 社員名簿, rows outside employment) go to `err`.
int runTimesheet(TimesheetRequest request, std::ostream& out, std::ostream& err);

} // namespace stampora::records
