/*
 * Tests the calendar helpers on day and minute numbers counted from 1970/01/01. These cover
 * weekdays, weeks, calendar months, pay months with a closing day, and parsing of typed dates and
 * year-months. Expectations are written as dates, and the helpers turn them into numbers through
 * parseStampTime and stampMinute. Many cases sit before the epoch or across year zero, where the
 * numbers are negative and division and remainder must round down. Two tests walk every day of a
 * long span, checking that months tile the days with no gap and no overlap.
 */
#include "records/base/calendar.h"

#include "core/record_line.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora::records {
namespace {

// Dereferences the parse result, so the date must be valid. Midnight is a whole multiple of a day,
// so the division is exact even before the epoch: "1969/12/31" gives minute -1440 and so day -1.
std::int64_t dayOfText(const std::string& date)
{
    return stampMinute(*parseStampTime(date + " 00:00")) / minutesPerDay;
}

std::int64_t minuteOf(const std::string& text) { return stampMinute(*parseStampTime(text)); }

TEST(StampMinute, RoundTripsThroughStampTime)
{
    for (const char* text : {"1970/01/01 00:00", "1969/12/31 23:59", "2003/02/15 08:59",
                             "2000/02/29 12:34", "2099/12/31 23:59"}) {
        const std::int64_t minute = stampMinute(*parseStampTime(text));
        EXPECT_EQ(formatStampTime(stampTime(minute)), text);
        // dayOf must round down. 1969/12/31 23:59 is minute -1, so dayOf gives -1 and -1440 <= -1
        // < 0 holds. Division toward zero would give 0 and fail.
        EXPECT_EQ(dayOf(minute) * 1440 <= minute && minute < (dayOf(minute) + 1) * 1440, true);
    }
}

TEST(Weekdays, NamesReadBack)
{
    // Weekday 0 is Sunday and 6 is Saturday, and English abbreviations read back in any case.
    for (int day = 0; day < weekdayCount; ++day)
        EXPECT_EQ(parseWeekday(weekdayName(day)), day) << day;
    EXPECT_EQ(parseWeekday("SUN"), 0);
    EXPECT_EQ(parseWeekday("sat"), 6);
    for (const char* bad : {"", "日曜", "none", "sunday", "7"})
        EXPECT_EQ(parseWeekday(bad), std::nullopt) << bad;
    EXPECT_EQ(weekdayOf(dayOfText("2026/11/01")), 0);
    // Day -1 must give Wednesday (3), the day before Thursday the epoch, which needs a remainder
    // that stays non-negative.
    EXPECT_EQ(weekdayOf(dayOfText("1969/12/31")), 3);
}

TEST(Weeks, StartOnTheWeekdayAskedForAcrossTheEpoch)
{
    // 2026/11/04 is a Wednesday; 1970/01/01 a Thursday.
    EXPECT_EQ(weekOf(dayOfText("2026/11/04"), 0), dayOfText("2026/11/01"));
    // weekOf gives the latest day on or before the day with the asked weekday. A Wednesday asked
    // for 3 is itself, and asked for Thursday (4) it goes back six days to 10/29.
    EXPECT_EQ(weekOf(dayOfText("2026/11/04"), 3), dayOfText("2026/11/04"));
    EXPECT_EQ(weekOf(dayOfText("2026/11/04"), 4), dayOfText("2026/10/29"));
    // Thursday 1970/01/01 asked for Monday goes back three days, to day -3 before the epoch.
    EXPECT_EQ(weekOf(dayOfText("1970/01/01"), 1), dayOfText("1969/12/29"));
}

// A month's bounds as the command line reads them and as the rows look
// them up must be the same days.
TEST(Months, TypedMonthAndCalendarMonthAgree)
{
    for (const char* text : {"2026-02", "2024-02", "1969-12", "2026-12", "0001-01"}) {
        // The typed range is inclusive at both ends, while a CalendarMonth's end is exclusive,
        // hence to + 1.
        const std::optional<DateRange> typed = parseYearMonth(text);
        ASSERT_TRUE(typed) << text;
        const CalendarMonth month = calendarMonthOf(*typed->from);
        EXPECT_EQ(month.first, *typed->from) << text;
        EXPECT_EQ(month.end, *typed->to + 1) << text;
        EXPECT_EQ(calendarMonthOf(*typed->to).first, month.first) << text;
    }
    // to - from counts the days minus one, so a leap February of 29 days gives 28.
    EXPECT_EQ(*monthRange(2024, 2).to - *monthRange(2024, 2).from, 28);
    EXPECT_EQ(*monthRange(2026, 2).to - *monthRange(2026, 2).from, 27);
}

TEST(TypedDates, OnlyWholeRealDates)
{
    EXPECT_EQ(parseIsoDate("2024-02-29"), dayOfText("2024/02/29"));
    EXPECT_EQ(parseIsoDate("1969-12-31"), -1);
    // These are refused: impossible days and months, one-digit months, slashes, trailing space, a
    // sign, letters and the empty text.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "2026/01/01",
                            "2026-01-01 ", "+026-01-01", "2026-01-0a", ""})
        EXPECT_EQ(parseIsoDate(bad), std::nullopt) << bad;
    for (const char* bad : {"2026-13", "2026-00", "2026-1", "2026/01", "26-01", "2026-01-01"})
        EXPECT_FALSE(parseYearMonth(bad)) << bad;
}

// first and last bound the expected pay month inclusively, and day is the date that must fall in
// it.
struct PayMonthCase {
    std::string name;
    int closingDay;
    const char* day;
    int year;
    int month;
    const char* first;
    const char* last;
};

class PayMonths : public ::testing::TestWithParam<PayMonthCase> {};

// The pay month a day falls in, and that month's days as the command line
// reads "YYYY-MM", must be the same days.
TEST_P(PayMonths, OfADayAndByName)
{
    const PayMonthCase& c = GetParam();
    const CalendarMonth month = payMonthOf(dayOfText(c.day), c.closingDay);
    EXPECT_EQ(month.year, c.year);
    EXPECT_EQ(month.month, c.month);
    EXPECT_EQ(month.first, dayOfText(c.first));
    EXPECT_EQ(month.end, dayOfText(c.last) + 1);
    // Naming the month with the same closing day must give the same days, with the inclusive to
    // one below the exclusive end.
    const DateRange named = monthRange(c.year, c.month, c.closingDay);
    EXPECT_EQ(named.from, month.first);
    EXPECT_EQ(named.to, month.end - 1);
}

// The closing day ends the pay month named after it. With 20, 11/20 closes November's month, which
// began 10/21, and 11/21 opens December's. monthEndClosing gives calendar months.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayMonths,
    ::testing::Values(
        PayMonthCase{"on_the_20th_closing_day", 20, "2026/11/20", 2026, 11, "2026/10/21", "2026/11/20"},
        PayMonthCase{"the_day_after_the_20th", 20, "2026/11/21", 2026, 12, "2026/11/21", "2026/12/20"},
        PayMonthCase{"the_15th_across_new_year", 15, "2026/12/16", 2027, 1, "2026/12/16", "2027/01/15"},
        PayMonthCase{"the_28th_in_a_leap_february", 28, "2024/02/29", 2024, 3, "2024/02/29", "2024/03/28"},
        PayMonthCase{"the_28th_closing_february", 28, "2026/02/28", 2026, 2, "2026/01/29", "2026/02/28"},
        PayMonthCase{"month_end_in_february", monthEndClosing, "2026/02/28", 2026, 2, "2026/02/01",
                     "2026/02/28"},
        PayMonthCase{"month_end_in_a_leap_february", monthEndClosing, "2024/02/29", 2024, 2, "2024/02/01",
                     "2024/02/29"},
        PayMonthCase{"the_1st", 1, "2026/03/02", 2026, 4, "2026/03/02", "2026/04/01"}),
    [](const ::testing::TestParamInfo<PayMonthCase>& row) { return row.param.name; });

TEST(PayMonths, EveryDayFallsInExactlyOneForEachClosingDay)
{
    // Walks more than a year day by day. Whenever a day leaves the current pay month, the next
    // must start exactly at the old end and be the following month index.
    for (const int closing : {monthEndClosing, 1, 15, 20, 28}) {
        const std::int64_t from = dayOfText("2023/12/01");
        CalendarMonth month = payMonthOf(from, closing);
        for (std::int64_t day = from; day < dayOfText("2025/03/01"); ++day) {
            if (!month.contains(day)) {
                const CalendarMonth next = payMonthOf(day, closing);
                ASSERT_EQ(next.first, month.end) << closing << " " << day;
                ASSERT_EQ(monthIndex(next.year, next.month), monthIndex(month.year, month.month) + 1);
                month = next;
            }
            ASSERT_TRUE(month.contains(day));
        }
    }
}

TEST(PayMonths, ClosingDaysReadBack)
{
    for (int day = 1; day <= latestClosingDay; ++day) {
        const std::string name = closingDayName(day);
        // closingDayName appends 日, and parseClosingDay reads the bare number, so the suffix is
        // cut before parsing back.
        EXPECT_EQ(parseClosingDay(name.substr(0, name.size() - std::string("日").size())), day);
    }
    EXPECT_EQ(closingDayName(monthEndClosing), "末日");
    EXPECT_EQ(parseClosingDay("末"), monthEndClosing);
    EXPECT_EQ(parseClosingDay("末日"), monthEndClosing);
    // Zero, 29, 31, an added 日, words and full-width digits are all refused.
    for (const char* bad : {"0", "29", "31", "", "-1", "20日", "last", "１５"})
        EXPECT_EQ(parseClosingDay(bad), std::nullopt) << bad;
    // With closing day 20, "2026-11" starts on the 21st of the month before.
    EXPECT_EQ(parseYearMonth("2026-11", 20)->from, dayOfText("2026/10/21"));
}

TEST(MonthIndexes, ReadBackAcrossYearZero)
{
    // monthIndex and its inverses must round down across year 0 and negative years.
    for (const auto& [year, month] : {std::pair{2026, 1}, {2026, 12}, {0, 1}, {-1, 12}, {-1, 1}}) {
        const std::int64_t index = monthIndex(year, month);
        EXPECT_EQ(yearOfIndex(index), year);
        EXPECT_EQ(monthOfIndex(index), month);
    }
}

// A month's bounds against the calendar as stampTime reads it.
TEST(Months, CalendarMonthOfEveryDayOfTwoCenturies)
{
    const std::int64_t from = dayOf(minuteOf("1950/01/01 00:00"));
    const std::int64_t to = dayOf(minuteOf("2150/01/01 00:00"));
    CalendarMonth month;
    for (std::int64_t day = from; day < to; ++day) {
        const LocalDateTime t = stampTime(day * 1440);
        const bool same = month.contains(day);
        if (!same)
            month = calendarMonthOf(day);
        // A day stays in the previous day's month exactly when it has the same year and month and
        // is not that month's first day.
        ASSERT_EQ(same, month.year == t.year && month.month == t.month && month.first < day)
            << day;
        ASSERT_TRUE(month.contains(day));
        ASSERT_EQ(month.year, t.year);
        ASSERT_EQ(month.month, t.month);
        ASSERT_EQ(stampTime(month.first * 1440).day, 1);
        // Both bounds must be a 1st: first inclusive, end the next month's first.
        ASSERT_EQ(stampTime(month.end * 1440).day, 1);
    }
}

} // namespace
} // namespace stampora::records
