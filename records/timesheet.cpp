/*
 * Turns events into a finished Timesheet. buildTimesheet pairs the stamps into shifts, orders them
 * and works out their figures from every row before trimming to the range. coveredDays then closes
 * the range's open ends from the rows that remain. With a staff list, the people employed in those
 * days are added to the numbers before the staff index is built, so the marks, totals and people
 * all see them.
 */
#include "records/timesheet.h"

#include <algorithm>
#include <utility>

namespace stampora::records {

void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range)
{
    std::erase_if(rows, [&](const TimesheetRow& row) { return !range.contains(row.date()); });
}

// When both ends are given, the loop stops at once and the range comes back as asked. Example:
// `from` open, `to` 100, rows dated 40, 35 and 90: `from` becomes 35 and `to` stays 100. With an
// open end and no rows, nothing is returned.
std::optional<DateRange> coveredDays(const DateRange& range, const std::vector<TimesheetRow>& rows)
{
    DateRange days = range;
    for (const TimesheetRow& row : rows) {
        if (range.from && range.to)
            break;
        const std::int64_t day = row.date();
        if (!range.from)
            days.from = std::min(days.from.value_or(day), day);
        if (!range.to)
            days.to = std::max(days.to.value_or(day), day);
    }
    if (!days.from || !days.to)
        return std::nullopt;
    return days;
}

Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings,
                         std::shared_ptr<const StaffList> staff)
{
    Timesheet sheet;
    sheet.numbers = std::move(numbers);
    sheet.rows = pairShifts(std::move(events));
    sortRows(sheet.rows, sheet.numbers);
    computeFigures(sheet.rows, settings);
    keepWithin(sheet.rows, range);
    sheet.range = range;
    sheet.days = coveredDays(range, sheet.rows);
    sheet.settings = settings;
    sheet.staff = SheetStaff(std::move(staff));
    // Without covered days there is no period to judge employment by, so no numbers are added.
    if (sheet.staff.list() != nullptr && sheet.days)
        addEmployedNumbers(*sheet.staff.list(), *sheet.days, sheet.numbers);
    // Indexed only after addEmployedNumbers, so the added numbers are in the index that markRows
    // and sheetPeople use.
    sheet.staff.index(sheet.numbers);
    markRows(sheet.rows, sheet.staff);
    sheet.totals = monthTotals(sheet.rows);
    sheet.people = sheetPeople(sheet.rows, sheet.staff, sheet.numbers, sheet.days);
    if (sheet.days)
        addEmptyMonths(sheet.totals, sheet.people, sheet.staff, *sheet.days);
    return sheet;
}

} // namespace stampora::records
