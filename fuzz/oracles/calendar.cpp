/*
 * Computes the oracles' calendar from std::chrono. Day counts from 1970-01-01 become sys_days, and
 * weekdays, weeks, months, pay months and date texts are read off the resulting dates.
 */
#include "fuzz/oracles/calendar.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace stampora::fuzz {

namespace {

std::chrono::sys_days dateOf(std::int64_t day)
{
    return std::chrono::sys_days{std::chrono::days{day}};
}

} // namespace

std::int64_t dayOfMinute(std::int64_t minute)
{
    // floor rounds toward the past, so minute -1 lands on day -1, not day 0.
    return std::chrono::floor<std::chrono::days>(std::chrono::minutes{minute}).count();
}

std::int64_t minuteOfTime(const LocalDateTime& t)
{
    using namespace std::chrono;
    const sys_days date = year{t.year} / month{static_cast<unsigned>(t.month)}
        / day{static_cast<unsigned>(t.day)};
    return duration_cast<minutes>(date.time_since_epoch()).count() + t.hour * 60 + t.minute;
}

int weekdayOfDay(std::int64_t day)
{
    // c_encoding counts Sunday as 0; day 0, 1970-01-01, was a Thursday and gives 4.
    return static_cast<int>(std::chrono::weekday{dateOf(day)}.c_encoding());
}

std::string_view weekdayKanji(int weekday)
{
    static constexpr std::array<std::string_view, 7> names{"日", "月", "火", "水",
                                                           "木", "金", "土"};
    return names.at(static_cast<std::size_t>(weekday));
}

std::int64_t weekOfDay(std::int64_t day, int weekStart)
{
    // Example: day 0 (a Thursday) with weekStart 1 (Monday) gives a difference of 3, so the week
    // starts on day -3, that Monday.
    const std::chrono::weekday start{static_cast<unsigned>(weekStart)};
    // A difference of weekdays is the days forward from the second to the first, 0 to 6.
    return day - (std::chrono::weekday{dateOf(day)} - start).count();
}

YearMonth yearMonthOfDay(std::int64_t day)
{
    const std::chrono::year_month_day date{dateOf(day)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month()))};
}

YearMonth payMonthOfDay(std::int64_t day, int closingDay)
{
    const std::chrono::year_month_day date{dateOf(day)};
    YearMonth ym = yearMonthOfDay(day);
    // A closing day of 0, or a day on or before the closing day, stays in its calendar month. With
    // closing day 20, 2003/12/21 becomes 2004/01 through the December rollover below.
    if (closingDay == 0 || static_cast<unsigned>(date.day()) <= static_cast<unsigned>(closingDay))
        return ym;
    if (++ym.month == 13) {
        ym.month = 1;
        ++ym.year;
    }
    return ym;
}

std::string slashedDate(std::int64_t day)
{
    const std::chrono::year_month_day date{dateOf(day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace stampora::fuzz
