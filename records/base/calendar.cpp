/*
 * Converts between wall-clock dates and the minute and day counts from 1970-01-01 that records
 * use, and derives weekdays, weeks, calendar months and pay months from day counts. Month lengths
 * and leap years come from std::chrono sys_days and year_month_day. Negative counts are floored,
 * so dates before 1970 land on the right day. payMonthOf builds on monthRange, and the parsers
 * return the same day counts and ranges the other functions compute with.
 */
#include "records/base/calendar.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <string>

namespace stampora::records {
namespace {

constexpr std::array<std::string_view, weekdayCount> japaneseNames{"日", "月", "火", "水",
                                                                   "木", "金", "土"};
constexpr std::array<std::string_view, weekdayCount> englishNames{"sun", "mon", "tue", "wed",
                                                                  "thu", "fri", "sat"};

// Only a non-empty run of ASCII digits passes, so signs, spaces and full-width digits give
// nothing; every caller here limits the text to four bytes or fewer before the value is built.
std::optional<int> digits(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(),
                                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::int64_t stampMinute(const LocalDateTime& t)
{
    using namespace std::chrono;
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)}
                        / day{static_cast<unsigned>(t.day)}};
    // Seconds are dropped: 1970-01-02 10:30 gives 1 * 1440 + 630 = 2070.
    return std::int64_t{date.time_since_epoch().count()} * minutesPerDay + t.hour * 60 + t.minute;
}

std::int64_t dayOf(std::int64_t minute)
{
    // Floors instead of truncating toward zero: minute -1 gives (-1 - 1439) / 1440 = -1, the last
    // minute of 1969-12-31, where plain division would give day 0.
    return (minute >= 0 ? minute : minute - (minutesPerDay - 1)) / minutesPerDay;
}

LocalDateTime stampTime(std::int64_t minute)
{
    using namespace std::chrono;
    const std::int64_t days = dayOf(minute);
    // Always 0 to 1439, because days was floored; minute -1 leaves 1439, which is 23:59.
    const std::int64_t inDay = minute - days * minutesPerDay;
    const sys_days date{sys_days::duration{days}};
    const year_month_day ymd{date};
    LocalDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(inDay / 60);
    t.minute = static_cast<int>(inDay % 60);
    t.second = 0;
    t.weekday = static_cast<int>(weekday{date}.c_encoding());
    return t;
}

std::string_view weekdayName(int weekday)
{
    return japaneseNames.at(static_cast<std::size_t>(weekday));
}

std::optional<int> parseWeekday(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t d = 0; d < japaneseNames.size(); ++d)
        if (text == japaneseNames[d] || lower == englishNames[d])
            return static_cast<int>(d);
    return std::nullopt;
}

// The second modulo keeps negative days in range: day -5 gives -1 % 7 = -1, then 6 after adding 7,
// a Saturday.
int weekdayOf(std::int64_t day)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((day + 4) % weekdayCount + weekdayCount) % weekdayCount);
}

std::int64_t weekOf(std::int64_t day, int weekStart)
{
    // The number of days back to the week's start: day 0 is a Thursday (4), and with weeks
    // starting Monday (1) it steps back 3 to day -3, Monday 1969-12-29.
    const int back = (weekdayOf(day) - weekStart + weekdayCount) % weekdayCount;
    return day - back;
}

CalendarMonth calendarMonthOf(std::int64_t day)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    const year_month month{date.year(), date.month()};
    CalendarMonth out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.first = sys_days{month / 1}.time_since_epoch().count();
    out.end = sys_days{month / last}.time_since_epoch().count() + 1;
    return out;
}

CalendarMonth payMonthOf(std::int64_t day, int closingDay)
{
    using namespace std::chrono;
    if (closingDay == monthEndClosing)
        return calendarMonthOf(day);
    const year_month_day date{sys_days{days{day}}};
    year_month month{date.year(), date.month()};
    // A day past the closing day belongs to the next pay month: closing on the 20th, 2026-10-21
    // moves to 2026-11. Adding a month carries December into the next year.
    if (static_cast<unsigned>(date.day()) > static_cast<unsigned>(closingDay))
        month += months{1};
    const DateRange range = monthRange(static_cast<int>(month.year()),
                                       static_cast<int>(static_cast<unsigned>(month.month())), closingDay);
    CalendarMonth out;
    out.year = static_cast<int>(month.year());
    out.month = static_cast<int>(static_cast<unsigned>(month.month()));
    out.first = *range.from;
    out.end = *range.to + 1;
    return out;
}

DateRange monthRange(int year, int month, int closingDay)
{
    using namespace std::chrono;
    const year_month ym{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)}};
    if (closingDay == monthEndClosing)
        return {sys_days{ym / 1}.time_since_epoch().count(),
                sys_days{ym / last}.time_since_epoch().count()};
    // Both ends below are real dates only while closingDay is 1 to 28, the range parseClosingDay
    // admits.
    const auto closing = std::chrono::day{static_cast<unsigned>(closingDay)};
    // Subtracting a month crosses the year, so 2026-01 closing on the 20th runs from 2025-12-21 to
    // 2026-01-20.
    return {sys_days{(ym - months{1}) / closing}.time_since_epoch().count() + 1,
            sys_days{ym / closing}.time_since_epoch().count()};
}

std::optional<int> parseClosingDay(std::string_view text)
{
    if (text == "末" || text == "末日")
        return monthEndClosing;
    // At most two bytes, so "020" is refused while "05" gives 5; 0 and anything from 29 up fail
    // the range check.
    const std::optional<int> day = text.size() <= 2 ? digits(text) : std::nullopt;
    if (!day || *day < 1 || *day > latestClosingDay)
        return std::nullopt;
    return day;
}

std::string closingDayName(int closingDay)
{
    return closingDay == monthEndClosing ? std::string("末日") : std::to_string(closingDay) + "日";
}

std::optional<std::int64_t> parseIsoDate(std::string_view text)
{
    using namespace std::chrono;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = digits(text.substr(0, 4));
    const auto m = digits(text.substr(5, 2));
    const auto d = digits(text.substr(8, 2));
    if (!y || !m || !d)
        return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)},
                              day{static_cast<unsigned>(*d)}};
    // ok() refuses a day the month lacks, such as 2026-02-30, as well as month 00 or 13 and day
    // 00.
    if (!date.ok())
        return std::nullopt;
    return sys_days{date}.time_since_epoch().count();
}

std::optional<DateRange> parseYearMonth(std::string_view text, int closingDay)
{
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    const auto y = digits(text.substr(0, 4));
    const auto m = digits(text.substr(5, 2));
    // The month is checked here because monthRange builds its year_month without validating it.
    if (!y || !m || *m < 1 || *m > 12)
        return std::nullopt;
    return monthRange(*y, *m, closingDay);
}

std::string periodTooLongText()
{
    return "期間が長すぎます。" + std::to_string(longestPeriodYears) + " 年までにしてください";
}

} // namespace stampora::records
