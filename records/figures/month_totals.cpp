/*
 * Adds timesheet rows up per number and pay month in one pass, opening a new MonthTotal whenever
 * the number or the pay month changes. The rows must already be grouped by number and be in time
 * order. A number or month that comes back later starts a second total instead of joining the
 * first. totalsOf copies out one number's totals in their order.
 */
#include "records/figures/month_totals.h"

#include "records/base/calendar.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace stampora::records {

std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows, int closingDay)
{
    std::vector<MonthTotal> totals;
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();
    std::int64_t lastShiftDay = none;
    CalendarMonth month;
    for (const TimesheetRow& row : rows) {
        // The pay month is looked up again only when a row's date leaves the current one, so a run
        // of rows in one month costs a single lookup.
        if (!month.contains(row.date()))
            month = payMonthOf(row.date(), closingDay);
        if (totals.empty() || totals.back().number != row.number
            || totals.back().year != month.year || totals.back().month != month.month) {
            totals.push_back({});
            totals.back().number = row.number;
            totals.back().year = month.year;
            totals.back().month = month.month;
            lastShiftDay = none;
        }
        MonthTotal& total = totals.back();
        // lastShiftDay makes two shifts on one date count as one day worked. It is reset with each
        // new total, so a date counts again under another number.
        if (row.clockIn && lastShiftDay != row.date()) {
            ++total.daysWorked;
            lastShiftDay = row.date();
        }
        if (row.worked) {
            total.worked += *row.worked;
            total.overtime += row.overtime;
            total.overtimeOver60 += row.overtimeOver60;
            total.holiday += row.holiday;
            total.lateNight += row.lateNight;
        }
        if (row.flags != 0)
            ++total.flaggedRows;
        if (needsCorrection(row.flags))
            ++total.correctionRows;
    }
    return totals;
}

std::vector<MonthTotal> totalsOf(const std::vector<MonthTotal>& totals, std::uint32_t number)
{
    std::vector<MonthTotal> out;
    std::copy_if(totals.begin(), totals.end(), std::back_inserter(out),
                 [&](const MonthTotal& total) { return total.number == number; });
    return out;
}

} // namespace stampora::records
