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

constexpr std::int64_t bookDaysTried = 800;

std::optional<DateRange> daysCovered(const DateRange& range, const std::vector<TimesheetRow>& rows)
{
    DateRange days = range;
    for (const TimesheetRow& r : rows) {
        const std::int64_t day = dayOfMinute(r.at);
        if (!range.from)
            days.from = std::min(days.from.value_or(day), day);
        if (!range.to)
            days.to = std::max(days.to.value_or(day), day);
    }
    if (!days.from || !days.to)
        return std::nullopt;
    return days;
}

} // namespace

void checkPeriod(const Timesheet& sheet, const DateRange& range, const FigureSettings& settings)
{
    require(sheet.range.from == range.from && sheet.range.to == range.to
                && sheet.settings == settings,
            "the timesheet does not keep its range and settings");
    const std::optional<DateRange> days = daysCovered(range, sheet.rows);
    require(sheet.days.has_value() == days.has_value()
                && (!days || (sheet.days->from == days->from && sheet.days->to == days->to)),
            "the timesheet's days are not coveredDays");
    if (range.from && range.to)
        require(sheet.days && sheet.days->from == range.from && sheet.days->to == range.to,
                "a closed range is not the days covered");
}

bool bookable(const Timesheet& sheet)
{
    return !sheet.days || *sheet.days->to - *sheet.days->from + 1 <= bookDaysTried;
}

void checkTimesheet(const Timesheet& sheet, const std::filesystem::path& folder)
{
    checkRows(sheet);
    checkCsv(sheet);
    checkSheetNames(sheet);
    const bool tooLong = sheet.days && *sheet.days->to - *sheet.days->from + 1 >= longestBookDays;
    if (bookable(sheet)) {
        if (sheet.days)
            checkBooks(sheet);
        checkWorkbook(sheet, folder);
    } else if (tooLong) {
        checkWorkbook(sheet, folder);
    }
}

} // namespace stampora::fuzz
