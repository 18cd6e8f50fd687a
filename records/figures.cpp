/*
 * Works out the premium hours of closed shifts on plain minute counts. For one shift at a time,
 * splitWork finds its late-night minutes and its minutes on the clock-in's day, and breakTooShort
 * checks its break. computeFigures walks all rows once, keeping running sums per number that
 * restart when the number, the date, the week or the calendar month changes. That is why rows must
 * come grouped by number and ordered by clock-in. It then sets each row's legal-day-off minutes,
 * its daily and weekly overtime, and the part of the month's overtime past 60 hours.
 */
#include "records/figures.h"

#include "records/timesheet.h"

#include <algorithm>

namespace stampora::records {
namespace {

constexpr std::int64_t lateNightEnd = 5 * 60;     // 05:00
constexpr std::int64_t lateNightStart = 22 * 60;  // 22:00

// Gives the length of the overlap of [from, to) and [windowFrom, windowTo), and zero when they do
// not meet.
std::int64_t overlap(std::int64_t from, std::int64_t to, std::int64_t windowFrom,
                     std::int64_t windowTo)
{
    return std::max<std::int64_t>(0, std::min(to, windowTo) - std::max(from, windowFrom));
}

// Minutes of [from, to) within 22:00 to 05:00 of any day.
std::int64_t lateNightMinutes(std::int64_t from, std::int64_t to)
{
    std::int64_t minutes = 0;
    // Each day from the clock-in's day that starts before `to` adds its two windows, 00:00–05:00
    // and 22:00–24:00. For example, 21:00 to 06:00 the next day (1260 to 1800) gets 120 from day 0
    // and 300 from day 1, 420 in all.
    for (std::int64_t day = dayOf(from); day * minutesPerDay < to; ++day) {
        const std::int64_t midnight = day * minutesPerDay;
        minutes += overlap(from, to, midnight, midnight + lateNightEnd);
        minutes += overlap(from, to, midnight + lateNightStart, midnight + minutesPerDay);
    }
    return minutes;
}

// What of `total` (added up along a group in order) lies past `limit`, for
// the step that took the sum from `before` to `before + step`.
std::int64_t pastLimit(std::int64_t before, std::int64_t step, std::int64_t limit)
{
    // For example, before 420, step 120, limit 480 gives 60 − 0 = 60. Before 500, step 30 gives 50
    // − 20 = 30: only the step's own share.
    return std::max<std::int64_t>(0, before + step - limit) - std::max<std::int64_t>(0, before - limit);
}

} // namespace

bool validWeeklyHours(int hours) { return hours == 40 || hours == 44; }

WorkSplit splitWork(std::int64_t clockIn, std::int64_t clockOut,
                    std::span<const std::pair<std::int64_t, std::int64_t>> breaks)
{
    // This is the start of the day after the clock-in; minutes before it are on the first day.
    const std::int64_t firstMidnight = (dayOf(clockIn) + 1) * minutesPerDay;
    WorkSplit split;
    split.lateNight = lateNightMinutes(clockIn, clockOut);
    split.onFirstDay = overlap(clockIn, clockOut, clockIn, firstMidnight);
    // Breaks are not work, so their late-night and first-day minutes come off the shift's totals.
    for (const auto& [out, back] : breaks) {
        split.lateNight -= lateNightMinutes(out, back);
        split.onFirstDay -= overlap(out, back, clockIn, firstMidnight);
    }
    return split;
}

bool breakTooShort(std::int64_t worked, std::int64_t breakMinutes)
{
    // The comparisons are strict: exactly 6 h of work needs no break, and exactly 8 h needs only
    // 45 min.
    return (worked > 6 * 60 && breakMinutes < 45) || (worked > 8 * 60 && breakMinutes < 60);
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
        // `started` makes the first worked row always begin a new group.
        const bool newNumber = !started || row.number != number;
        if (newNumber || rowDate != date)
            dayRegular = 0;
        if (newNumber || rowWeek != week)
            weekRegular = 0;
        // The month's overtime restarts with a new number even within the same month. The month
        // itself is recomputed only when the date leaves it.
        if (newNumber || !month.contains(rowDate)) {
            monthOvertime = 0;
            if (!month.contains(rowDate))
                month = calendarMonthOf(rowDate);
        }
        started = true;
        number = row.number;
        date = rowDate;
        week = rowWeek;

        row.holiday = 0;
        // The minutes on the day off's date count, whether the shift began on it or ran past
        // midnight into it; the rest is regular.
        if (settings.legalHoliday) {
            if (weekdayOf(rowDate) == *settings.legalHoliday)
                row.holiday += row.workedOnFirstDay;
            if (weekdayOf(rowDate + 1) == *settings.legalHoliday)
                row.holiday += *row.worked - row.workedOnFirstDay;
        }
        const std::int64_t regular = *row.worked - row.holiday;
        // Daily overtime comes first, and the week counts only the regular minutes that are not
        // already daily overtime. For example, in a 40-hour week, five 8-hour days followed by a
        // sixth 8-hour day give daily 0 and weekly 480.
        const std::int64_t daily = pastLimit(dayRegular, regular, dailyLimit);
        dayRegular += regular;
        const std::int64_t weekly = pastLimit(weekRegular, regular - daily, weeklyLimit);
        weekRegular += regular - daily;
        row.overtime = daily + weekly;
        // This is the part of this row's overtime that takes the month past 60 h.
        row.overtimeOver60 = pastLimit(monthOvertime, row.overtime, monthlyLimit);
        monthOvertime += row.overtime;
    }
}

} // namespace stampora::records
