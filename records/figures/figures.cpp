/*
 * Fills in each closed shift's legal-day-off, overtime and over-60-hours minutes in one pass over
 * rows grouped by number. The daily, weekly and monthly sums restart when the number, the date,
 * the week or the pay month changes. The pay month is the period that settings.closingDay ends,
 * not the calendar month.
 */
#include "records/figures/figures.h"

#include "records/base/calendar.h"

#include <algorithm>

namespace stampora::records {
namespace {

// What of `total` (added up along a group in order) lies past `limit`, for
// the step that took the sum from `before` to `before + step`.
std::int64_t pastLimit(std::int64_t before, std::int64_t step, std::int64_t limit)
{
    // For example, before 500, step 30, limit 480 gives 50 − 20 = 30.
    return std::max<std::int64_t>(0, before + step - limit) - std::max<std::int64_t>(0, before - limit);
}

} // namespace

bool validWeeklyHours(int hours) { return hours == 40 || hours == 44; }

bool isLegalDayOff(std::int64_t day, const FigureSettings& settings)
{
    // When no legal day off is set, no day is one.
    return settings.legalHoliday && weekdayOf(day) == *settings.legalHoliday;
}

void computeFigures(std::span<TimesheetRow> rows, const FigureSettings& settings)
{
    const std::int64_t dailyLimit = std::int64_t{dailyHours} * 60;
    const std::int64_t weeklyLimit = std::int64_t{settings.weeklyHours} * 60;
    const std::int64_t monthlyLimit = std::int64_t{overtimeOver60Hours} * 60;

    // Running sums along one number's closed shifts in the order of their
    // 出勤, each restarting with its group.
    bool started = false;
    std::uint32_t number = 0;
    std::int64_t date = 0;
    std::int64_t week = 0;
    CalendarMonth month;
    std::int64_t dayRegular = 0;
    std::int64_t weekRegular = 0;
    std::int64_t monthOvertime = 0;
    for (TimesheetRow& row : rows) {
        if (!row.worked)
            continue;
        const std::int64_t rowDate = row.date();
        const std::int64_t rowWeek = weekOf(rowDate, settings.weekStart);
        const bool newNumber = !started || row.number != number;
        if (newNumber || rowDate != date)
            dayRegular = 0;
        if (newNumber || rowWeek != week)
            weekRegular = 0;
        // The month is the pay period payMonthOf gives for the closing day. The running overtime
        // restarts when the date leaves it or the number changes.
        if (newNumber || !month.contains(rowDate)) {
            monthOvertime = 0;
            if (!month.contains(rowDate))
                month = payMonthOf(rowDate, settings.closingDay);
        }
        started = true;
        number = row.number;
        date = rowDate;
        week = rowWeek;

        row.holiday = 0;
        // The shift is split at midnight: its first-day minutes count if its date is the day off,
        // and the rest count if the next date is.
        if (isLegalDayOff(rowDate, settings))
            row.holiday += row.workedOnFirstDay;
        if (isLegalDayOff(rowDate + 1, settings))
            row.holiday += *row.worked - row.workedOnFirstDay;
        const std::int64_t regular = *row.worked - row.holiday;
        // Daily overtime comes first, then weekly. For example, a 10-hour day gives 120 minutes
        // daily, and the other 480 go into the week's sum.
        const std::int64_t daily = pastLimit(dayRegular, regular, dailyLimit);
        dayRegular += regular;
        const std::int64_t weekly = pastLimit(weekRegular, regular - daily, weeklyLimit);
        weekRegular += regular - daily;
        row.overtime = daily + weekly;
        row.overtimeOver60 = pastLimit(monthOvertime, row.overtime, monthlyLimit);
        monthOvertime += row.overtime;
    }
}

} // namespace stampora::records
