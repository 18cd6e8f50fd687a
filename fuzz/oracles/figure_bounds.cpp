/*
 * Recomputes per-number sums of the rows' figures by day, by week (weekOfDay from the settings'
 * week start) and by pay month (payMonthOfDay from the closing day). It checks them against the
 * fixed daily and monthly figures and the weekly hours setting. The caps on time kept outside 時間外
 * are always checked. The exact formulas for 時間外 and 60時間超 are checked only when the range has
 * neither end.
 */
#include "fuzz/oracles/figure_bounds.h"

#include "fuzz/oracles/calendar.h"
#include "fuzz/require.h"

#include <algorithm>
#include <map>
#include <utility>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// The law's figures, written here again so that a change to the library's
// cannot pass unseen.
constexpr std::int64_t dailyMinutes = 8 * 60;
// 60 h, in minutes: 3600.
constexpr std::int64_t monthOvertimeMinutes = 60 * 60;

// A number and a day, a week's first day or a month (year * 12 + month).
using Group = std::pair<std::uint32_t, std::int64_t>;

// Only rows with worked time add to these maps, and a day key from dayRegular is always present in
// dayKept, since both are filled by the same rows.
struct Sums {
    std::map<Group, std::int64_t> dayRegular; // worked - 休日, per date
    std::map<Group, std::int64_t> dayKept;    // of it, not 時間外
    std::map<Group, std::int64_t> weekOvertime;
    std::map<Group, std::int64_t> monthOvertime;
    std::map<Group, std::int64_t> monthOver60;
};

Sums sumsOf(const Timesheet& sheet)
{
    Sums sums;
    for (const TimesheetRow& r : sheet.rows) {
        if (!r.worked)
            continue;
        // The whole row counts toward the day of its own minute r.at, even for a shift that runs
        // past midnight.
        const std::int64_t date = dayOfMinute(r.at);
        const Group day{r.number, date};
        const Group week{r.number, weekOfDay(date, sheet.settings.weekStart)};
        const YearMonth ym = payMonthOfDay(date, sheet.settings.closingDay);
        // The month key is year * 12 + month; for example, year 100 and month 5 give 1205.
        const Group month{r.number, std::int64_t{ym.year} * 12 + ym.month};
        sums.dayRegular[day] += *r.worked - r.holiday;
        sums.dayKept[day] += *r.worked - r.holiday - r.overtime;
        sums.weekOvertime[week] += r.overtime;
        sums.monthOvertime[month] += r.overtime;
        sums.monthOver60[month] += r.overtimeOver60;
    }
    return sums;
}

} // namespace

void checkLimits(const Timesheet& sheet)
{
    const FigureSettings& s = sheet.settings;
    const Sums sums = sumsOf(sheet);
    std::map<Group, std::int64_t> weekKept;
    std::map<Group, std::int64_t> weekCapped; // per day at most 8 h
    std::map<Group, std::int64_t> weekDaily;  // per day what is past 8 h
    // Each day feeds its week: kept minutes, the part up to 8 h, and the part past 8 h.
    for (const auto& [day, kept] : sums.dayKept) {
        require(kept <= dailyMinutes, "a day keeps more than 8 h outside 時間外",
                shownBytes(sheet.numbers.text(day.first)) + " " + slashedDate(day.second));
        const Group week{day.first, weekOfDay(day.second, s.weekStart)};
        weekKept[week] += kept;
        const std::int64_t regular = sums.dayRegular.at(day);
        // For example, a day of 600 regular minutes adds 480 to weekCapped and 120 to weekDaily.
        weekCapped[week] += std::min(regular, dailyMinutes);
        weekDaily[week] += std::max<std::int64_t>(0, regular - dailyMinutes);
    }
    for (const auto& [week, kept] : weekKept)
        require(kept <= std::int64_t{s.weeklyHours} * 60,
                "a week keeps more than the weekly hours outside 時間外",
                shownBytes(sheet.numbers.text(week.first)) + " week of "
                    + slashedDate(week.second));
    // With a range end set, weeks and months at the edges may lack rows, so only the caps above
    // are checked.
    if (sheet.range.from || sheet.range.to)
        return;
    for (const auto& [week, overtime] : sums.weekOvertime) {
        // Daily excess plus the weekly excess of the capped days. For example, with 40 weekly
        // hours, six days of 480 give 0 + (2880 - 2400) = 480, and five days of 600 give 600 + 0.
        const std::int64_t expected = weekDaily[week]
            + std::max<std::int64_t>(0, weekCapped[week] - std::int64_t{s.weeklyHours} * 60);
        require(overtime == expected, "a week's 時間外 is not its daily and weekly excess",
                shownBytes(sheet.numbers.text(week.first)) + " week of "
                    + slashedDate(week.second) + ": " + n(overtime) + " against " + n(expected));
    }
    for (const auto& [month, overtime] : sums.monthOvertime) {
        // For example, 4000 minutes of 時間外 in a month must carry 400 of 60時間超; 3000 must carry 0.
        const std::int64_t expected = std::max<std::int64_t>(0, overtime - monthOvertimeMinutes);
        // monthOver60 has every month that monthOvertime has, because the same rows fill both.
        const std::int64_t over60 = sums.monthOver60.at(month);
        require(over60 == expected, "a month's 60時間超 is not its 時間外 past 60 h",
                shownBytes(sheet.numbers.text(month.first)) + ": " + n(over60) + " against "
                    + n(expected));
    }
}

} // namespace stampora::fuzz
