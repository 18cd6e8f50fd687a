/*
 * Checks a timesheet as a whole. checkPeriod compares the range and settings the sheet keeps with
 * those asked for, and checks the days it covers against the range and the rows' dates. bookable
 * lets attendance books be tried only for periods of at most bookDaysTried days, or when the days
 * are unknown. checkTimesheet always runs the row, CSV and sheet-name checks. It then runs books
 * and workbook for a bookable sheet, or the workbook alone for a sheet of at least longestBookDays
 * days; a sheet between the two gets neither.
 */
#include "fuzz/oracles/timesheet.h"

#include "fuzz/oracles/books.h"
#include "fuzz/oracles/calendar.h"
#include "fuzz/oracles/csv.h"
#include "fuzz/oracles/rows.h"
#include "fuzz/oracles/workbook.h"
#include "fuzz/require.h"

#include <algorithm>
#include <optional>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Counted inclusive of both ends of the days covered.
constexpr std::int64_t bookDaysTried = 800;

} // namespace

void checkPeriod(const Timesheet& sheet, const DateRange& range, const FigureSettings& settings)
{
    require(sheet.range.from == range.from && sheet.range.to == range.to
                && sheet.settings == settings,
            "the timesheet does not keep its range and settings");
    // The days covered: each end the range's own, or else the day of the
    // first (last) row, reached by a row and passed by none.
    const bool anyRow = !sheet.rows.empty();
    // Each end is known from its range end or, failing that, from a row. For example, a range with
    // only a start and no rows has no days.
    require(sheet.days.has_value() == ((range.from || anyRow) && (range.to || anyRow)),
            "the timesheet's days are known without an end, or unknown with both");
    if (sheet.days) {
        bool reachesFrom = range.from.has_value();
        bool reachesTo = range.to.has_value();
        for (const TimesheetRow& r : sheet.rows) {
            const std::int64_t day = dayOfMinute(r.at);
            // An end taken from the rows must bound every row's date.
            if (!range.from)
                require(day >= *sheet.days->from, "a row before the days covered");
            if (!range.to)
                require(day <= *sheet.days->to, "a row after the days covered");
            reachesFrom = reachesFrom || day == *sheet.days->from;
            reachesTo = reachesTo || day == *sheet.days->to;
        }
        // An end taken from the rows must be some row's date; an end from the range counts as
        // reached.
        require(reachesFrom && reachesTo, "an open end of the days covered reaches no row");
        if (range.from)
            require(sheet.days->from == range.from, "the days covered do not start with the range");
        if (range.to)
            require(sheet.days->to == range.to, "the days covered do not end with the range");
    }
    if (range.from && range.to)
        require(sheet.days && sheet.days->from == range.from && sheet.days->to == range.to,
                "a closed range is not the days covered");
}

bool bookable(const Timesheet& sheet)
{
    // For example, days 10 to 809 make 800 days and are bookable, while 10 to 810 are not.
    return !sheet.days || *sheet.days->to - *sheet.days->from + 1 <= bookDaysTried;
}

void checkTimesheet(const Timesheet& sheet, const std::filesystem::path& folder)
{
    checkRows(sheet);
    checkCsv(sheet);
    checkSheetNames(sheet);
    // Long enough that the workbook is checked even though the books are not.
    const bool tooLong = sheet.days && *sheet.days->to - *sheet.days->from + 1 >= longestBookDays;
    // With unknown days, the books are skipped but the workbook is still checked.
    if (bookable(sheet)) {
        if (sheet.days)
            checkBooks(sheet);
        checkWorkbook(sheet, folder);
    } else if (tooLong) {
        checkWorkbook(sheet, folder);
    }
}

} // namespace stampora::fuzz
