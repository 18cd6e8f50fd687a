/*
 * Builds a timesheet from events. Rows are paired, sorted, given their figures and counted into
 * monthly limits while every row is still present, and only then cut to the period asked for. The
 * covered days and the staff list then decide which numbers are shown, the rows get their marks,
 * and totalUp derives month totals and the people list. totalUp can be run again on its own after
 * flags change. correctionsWithin picks corrections by day and number.
 */
#include "records/figures/timesheet.h"

#include <algorithm>
#include <utility>

namespace stampora::records {

void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range)
{
    // erase_if keeps the remaining rows in their order.
    std::erase_if(rows, [&](const TimesheetRow& row) { return !range.contains(row.date()); });
}

std::optional<DateRange> coveredDays(const DateRange& range, const std::vector<TimesheetRow>& rows)
{
    DateRange days = range;
    for (const TimesheetRow& row : rows) {
        // With both ends given nothing is widened, so the loop stops at once. A range open at its
        // end over rows dated 100, 105 and 103 gets to = 105.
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

namespace {

// Every number's pay months, from all the rows: the limits count months the
// period does not show.
MonthlyLimits monthlyLimits(const std::vector<TimesheetRow>& rows, int closingDay)
{
    MonthlyLimits limits;
    CalendarMonth month;
    for (const TimesheetRow& row : rows) {
        // The pay month is worked out again only when a row falls outside the last one, so a run
        // of rows in one month reuses it.
        if (!month.contains(row.date()))
            month = payMonthOf(row.date(), closingDay);
        const std::int64_t index = monthIndex(month.year, month.month);
        // Only closed shifts carry figures into the limits; other rows still mark their month as
        // covered.
        if (row.worked)
            limits.add(row.number, index, row.overtime, row.holiday);
        else
            limits.cover(index);
    }
    limits.finish();
    return limits;
}

} // namespace

Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings,
                         std::shared_ptr<const StaffList> staff)
{
    Timesheet sheet;
    sheet.numbers = std::move(numbers);
    sheet.rows = pairShifts(std::move(events));
    sortRows(sheet.rows, sheet.numbers);
    // computeFigures and monthlyLimits see every row, before keepWithin, so months outside the
    // range still count toward the limits.
    computeFigures(sheet.rows, settings);
    sheet.limits = monthlyLimits(sheet.rows, settings.closingDay);
    keepWithin(sheet.rows, range);
    sheet.range = range;
    sheet.days = coveredDays(range, sheet.rows);
    sheet.settings = settings;
    sheet.staff = SheetStaff(std::move(staff));
    // People without rows are added only when there is both a list and a closed span of days.
    // index runs afterwards, so the added numbers are indexed too.
    if (sheet.staff.list() != nullptr && sheet.days)
        addEmployedNumbers(*sheet.staff.list(), *sheet.days, sheet.numbers);
    sheet.staff.index(sheet.numbers);
    markRows(sheet.rows, sheet.staff);
    totalUp(sheet);
    return sheet;
}

void totalUp(Timesheet& sheet)
{
    const FigureSettings& settings = sheet.settings;
    sheet.totals = monthTotals(sheet.rows, settings.closingDay);
    sheet.people = sheetPeople(sheet.rows, sheet.staff, sheet.numbers, sheet.days);
    if (sheet.days)
        addEmptyMonths(sheet.totals, sheet.people, sheet.staff, *sheet.days, settings.closingDay);
    for (MonthTotal& total : sheet.totals)
        total.limits = sheet.limits.at(total.number, monthIndex(total.year, total.month), settings.agreement);
}

std::vector<const SheetCorrection*> correctionsWithin(const Timesheet& sheet, const DateRange& range,
                                                      const std::string* number)
{
    std::vector<const SheetCorrection*> within;
    // The pointers stay valid only while sheet.corrections is unchanged. A null number keeps the
    // corrections of every number.
    for (const SheetCorrection& each : sheet.corrections)
        if (range.contains(dayOf(each.correction.minute))
            && (number == nullptr || each.correction.number == *number))
            within.push_back(&each);
    return within;
}

} // namespace stampora::records
