#pragma once

// The calendar the records are read in: a stamp's minute and day counted
// from 1970-01-01 on the stamps' own wall clock (no time zone), weekdays,
// weeks, calendar months and the dates a user types. The only place these
// rules live; every other unit asks here.
#include "core/time_texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stampora::records {

inline constexpr std::int64_t minutesPerDay = 24 * 60;

// Days since 1970-01-01, both ends included; an end left out is open.
struct DateRange {
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    bool contains(std::int64_t day) const
    {
        return (!from || day >= *from) && (!to || day <= *to);
    }
};

// The longest period a timesheet is asked for, in years: a clerk asks for a
// month, a year, or every record a clock ever wrote, which is decades.
// Each 出勤簿 has a line for every day of the period, so one of millennia
// would cost millions of lines a person, for days nobody worked.
inline constexpr int longestPeriodYears = 100;
// Whether both ends are given and lie further apart than that.
inline bool periodTooLong(const DateRange& range)
{
    return range.from && range.to && *range.to - *range.from >= std::int64_t{366} * longestPeriodYears;
}
// What a front says of a period periodTooLong refuses.
std::string periodTooLongText();

// Minutes since 1970-01-01 00:00 of a date and time as parseStampTime gives
// it, and back (second 0, weekday set).
std::int64_t stampMinute(const LocalDateTime& t);
LocalDateTime stampTime(std::int64_t minute);
// The day, as days since 1970-01-01, that a minute falls on.
std::int64_t dayOf(std::int64_t minute);

// Weekdays as the calendar counts them: 0 Sunday .. 6 Saturday.
inline constexpr int weekdayCount = 7;

// "日" .. "土", and back: the one-character name or the English
// three-letter one ("sun" .. "sat", any case). Nothing for anything else.
std::string_view weekdayName(int weekday);
std::optional<int> parseWeekday(std::string_view text);

// The weekday of a day counted from 1970-01-01 (a Thursday).
int weekdayOf(std::int64_t day);
// The first day of the week holding `day`, weeks starting on `weekStart`.
std::int64_t weekOf(std::int64_t day, int weekStart);

// A pay month closes on a day from 1 to 28, or on the month's last day (末,
// the default, when pay months are calendar months). The pay month named
// YYYY-MM runs from the day after the previous calendar month's closing day
// to the closing day in YYYY-MM: closing on the 20th, 2026-11 is 2026-10-21
// to 2026-11-20.
inline constexpr int monthEndClosing = 0;
inline constexpr int latestClosingDay = 28;

// "1" .. "28", or "末" / "末日"; nothing for anything else. Back as "20日"
// or "末日".
std::optional<int> parseClosingDay(std::string_view text);
std::string closingDayName(int closingDay);

// The (pay) month a day falls in, and the days it spans: rows in time
// order look the month up only when they leave it.
struct CalendarMonth {
    int year = 0;
    int month = 0;
    std::int64_t first = 0; // its first day, counted from 1970-01-01
    std::int64_t end = 0;   // the day after its last; none in a month left empty
    bool contains(std::int64_t day) const { return day >= first && day < end; }
};
CalendarMonth calendarMonthOf(std::int64_t day);
CalendarMonth payMonthOf(std::int64_t day, int closingDay);

// The days of a (pay) month (1 to 12) of the proleptic Gregorian calendar.
DateRange monthRange(int year, int month, int closingDay = monthEndClosing);

// Months counted on one line, for stepping and for runs of months:
// year * 12 + month - 1, and back.
inline constexpr std::int64_t monthIndex(int year, int month) { return std::int64_t{year} * 12 + month - 1; }
inline constexpr int yearOfIndex(std::int64_t index) { return static_cast<int>((index >= 0 ? index : index - 11) / 12); }
inline constexpr int monthOfIndex(std::int64_t index) { return static_cast<int>(index - std::int64_t{yearOfIndex(index)} * 12) + 1; }

// What a user types: "YYYY-MM-DD" as days since 1970-01-01, and "YYYY-MM"
// as the days of that (pay) month; nothing for anything else, an impossible
// date included.
std::optional<std::int64_t> parseIsoDate(std::string_view text);
std::optional<DateRange> parseYearMonth(std::string_view text, int closingDay = monthEndClosing);

} // namespace stampora::records
