/*
 * Checks how stamp events are paired into shift rows and how worked, overtime, late-night, holiday
 * and past-60-hour overtime figures come out. Short "MM/DD HH:MM kind" texts become Events for one
 * year. sheetOf builds a timesheet over them with a number table holding only "305". Each row is
 * rendered through detailTexts into one compact line and compared with the expected lines. The
 * table-driven cases cover night shifts, weekly limits, break handling and stray stamps. Separate
 * tests check monthly and pay-month overtime totals, closing days, break flags, and a seeded
 * random run through pairShifts, sortRows and computeFigures directly.
 */
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/figures/figures.h"
#include "records/figures/number_order.h"
#include "records/figures/timesheet.h"

#include "core/record_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

// November 2026 begins on a Sunday: 11/01, 11/08, ... are Sundays.
std::int64_t minuteOf(const std::string& text) { return stampMinute(*parseStampTime(text)); }
// Day index is the minute of the date's midnight divided by 1440. Several tests use it as a
// DateRange bound.
std::int64_t dayOfText(const std::string& date) { return minuteOf(date + " 00:00") / 1440; }

// "11/07 21:00 出勤" of employee 0 in 2026; the list's order is the order
// in which the stamps were recorded.
std::vector<Event> events(const std::vector<std::string>& stamps)
{
    std::vector<Event> out;
    for (const std::string& stamp : stamps) {
        Event e;
        // The first eleven characters are "MM/DD HH:MM", prefixed with the year. substr(12) skips
        // the space to the kind word, which must be one stampKindOf knows.
        e.minute = minuteOf("2026/" + stamp.substr(0, 11));
        e.kind = *stampKindOf(stamp.substr(12));
        // The order is the stamp's position in the list, taken before it is pushed.
        e.order = out.size();
        out.push_back(e);
    }
    return out;
}

// A row's figures as the CSV shows them: "11/07 勤務9:00 時間外0:00 深夜7:00
// 休日6:00", and its 注意 if any.
std::string figures(const TimesheetRow& row, const NumberTable& numbers)
{
    const std::vector<std::string> texts = detailTexts(row, numbers, "");
    // Column 2 with its first five characters dropped gives "MM/DD" from the year-first date. An
    // empty column 7 prints as なし.
    std::string text = texts[2].substr(5) + " 勤務" + (texts[7].empty() ? "なし" : texts[7]);
    if (row.worked)
        text += " 時間外" + texts[8] + " 深夜" + texts[9] + " 休日" + texts[10];
    else
        EXPECT_TRUE(texts[8].empty() && texts[9].empty() && texts[10].empty()) << text;
    // Column 11 holds the row's notes and is appended only when present.
    return texts[11].empty() ? text : text + " " + texts[11];
}

Timesheet sheetOf(const std::vector<std::string>& stamps, const FigureSettings& settings,
                  const DateRange& range = {})
{
    NumberTable numbers;
    numbers.add("305");
    return buildTimesheet(events(stamps), std::move(numbers), range, settings);
}

struct FigureCase {
    std::string name;
    std::vector<std::string> stamps;
    std::vector<std::string> rows;
    FigureSettings settings = {};
    DateRange range = {};
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, OfEachShift)
{
    const Timesheet sheet = sheetOf(GetParam().stamps, GetParam().settings, GetParam().range);
    std::vector<std::string> rows;
    for (const TimesheetRow& row : sheet.rows)
        rows.push_back(figures(row, sheet.numbers));
    EXPECT_EQ(rows, GetParam().rows);
}

// Monday runs 08:00 to 19:00 less a 1 h break, so 10 h. Tuesday to Friday are 7 h each, and
// Saturday is 6 h with no break, 44 h in all.
const std::vector<std::string> longWeek = {
    // Monday 10 h (2 h over the day), Tuesday to Friday 7 h, Saturday 6 h.
    "11/02 08:00 出勤", "11/02 12:00 外出", "11/02 13:00 復帰", "11/02 19:00 退勤",
    "11/03 09:00 出勤", "11/03 12:00 外出", "11/03 13:00 復帰", "11/03 17:00 退勤",
    "11/04 09:00 出勤", "11/04 12:00 外出", "11/04 13:00 復帰", "11/04 17:00 退勤",
    "11/05 09:00 出勤", "11/05 12:00 外出", "11/05 13:00 復帰", "11/05 17:00 退勤",
    "11/06 09:00 出勤", "11/06 12:00 外出", "11/06 13:00 復帰", "11/06 17:00 退勤",
    "11/07 08:00 出勤", "11/07 14:00 退勤"};

// With a Monday week start, Monday counts 8 h toward the week, since its other 2 h are already
// overtime. Friday ends at 36 h, and Saturday's 6 h bring 42, so 2 h pass 40. At 44 weekly hours
// nothing passes. A Saturday start leaves Saturday's 6 h alone in a new week.
const std::vector<std::string> longWeekRows = {
    "11/02 勤務10:00 時間外2:00 深夜0:00 休日0:00", "11/03 勤務7:00 時間外0:00 深夜0:00 休日0:00",
    "11/04 勤務7:00 時間外0:00 深夜0:00 休日0:00", "11/05 勤務7:00 時間外0:00 深夜0:00 休日0:00",
    "11/06 勤務7:00 時間外0:00 深夜0:00 休日0:00"};

std::vector<std::string> plus(std::vector<std::string> rows, const std::string& last)
{
    rows.push_back(last);
    return rows;
}

// In saturday_into_sunday, 21:00 to 06:00 is 9 h with no break. Late night is 22:00 to 05:00, 7 h,
// and the Sunday part, 00:00 to 06:00, is 6 h of 休日. That leaves 3 h of ordinary time and no
// overtime. Without a legal day off the 9 h give 1 h overtime. With Saturday as the day off, 21:00
// to 24:00 is 3 h of 休日.
INSTANTIATE_TEST_SUITE_P(
    Rules, Figures,
    ::testing::Values(
        FigureCase{"night_guard_across_midnight",
                   {"11/02 22:00 出勤", "11/03 02:00 外出", "11/03 03:00 復帰", "11/03 07:00 退勤"},
                   {"11/02 勤務8:00 時間外0:00 深夜6:00 休日0:00"}},
        FigureCase{"saturday_into_sunday",
                   {"11/07 21:00 出勤", "11/08 06:00 退勤"},
                   {"11/07 勤務9:00 時間外0:00 深夜7:00 休日6:00 休憩不足"}},
        FigureCase{"sunday_into_monday",
                   {"11/08 20:00 出勤", "11/09 05:00 退勤"},
                   {"11/08 勤務9:00 時間外0:00 深夜7:00 休日4:00 休憩不足"}},
        FigureCase{"no_legal_day_off",
                   {"11/07 21:00 出勤", "11/08 06:00 退勤"},
                   {"11/07 勤務9:00 時間外1:00 深夜7:00 休日0:00 休憩不足"},
                   {.legalHoliday = std::nullopt}},
        FigureCase{"legal_day_off_on_saturday",
                   {"11/07 21:00 出勤", "11/08 06:00 退勤"},
                   {"11/07 勤務9:00 時間外0:00 深夜7:00 休日3:00 休憩不足"},
                   {.legalHoliday = 6}},
        FigureCase{"two_shifts_of_one_date_cross_8_hours_in_the_second",
                   {"11/03 08:00 出勤", "11/03 12:00 退勤", "11/03 13:00 出勤", "11/03 18:00 退勤"},
                   {"11/03 勤務4:00 時間外0:00 深夜0:00 休日0:00",
                    "11/03 勤務5:00 時間外1:00 深夜0:00 休日0:00"}},
        FigureCase{"a_date_of_the_clock_in_not_the_calendar",
                   // The night shift's hours all count to Monday's 8, with
                   // Tuesday's own shift starting a new day.
                   {"11/02 14:00 出勤", "11/03 01:00 退勤", "11/03 08:00 出勤", "11/03 12:00 退勤"},
                   {"11/02 勤務11:00 時間外3:00 深夜3:00 休日0:00 休憩不足",
                    "11/03 勤務4:00 時間外0:00 深夜0:00 休日0:00"}},
        FigureCase{"week_crosses_40_hours_on_its_sixth_day",
                   longWeek,
                   plus(longWeekRows, "11/07 勤務6:00 時間外2:00 深夜0:00 休日0:00"),
                   {.weekStart = 1}},
        FigureCase{"the_same_week_at_44_hours",
                   longWeek,
                   plus(longWeekRows, "11/07 勤務6:00 時間外0:00 深夜0:00 休日0:00"),
                   {.weekStart = 1, .weeklyHours = 44}},
        FigureCase{"a_week_starting_on_saturday_splits_it",
                   longWeek,
                   plus(longWeekRows, "11/07 勤務6:00 時間外0:00 深夜0:00 休日0:00"),
                   {.weekStart = 6}},
        FigureCase{"week_started_in_the_previous_month_counts_its_first_days",
                   {"11/29 09:00 出勤", "11/29 13:00 退勤",   // Sunday: all 休日
                    "11/30 09:00 出勤", "11/30 18:00 退勤", "11/30 12:00 外出", "11/30 13:00 復帰",
                    "12/01 09:00 出勤", "12/01 12:00 外出", "12/01 13:00 復帰", "12/01 18:00 退勤",
                    "12/02 09:00 出勤", "12/02 12:00 外出", "12/02 13:00 復帰", "12/02 18:00 退勤",
                    "12/03 09:00 出勤", "12/03 12:00 外出", "12/03 13:00 復帰", "12/03 18:00 退勤",
                    "12/04 09:00 出勤", "12/04 12:00 外出", "12/04 13:00 復帰", "12/04 18:00 退勤",
                    "12/05 09:00 出勤", "12/05 13:00 退勤"},
                   {"12/01 勤務8:00 時間外0:00 深夜0:00 休日0:00",
                    "12/02 勤務8:00 時間外0:00 深夜0:00 休日0:00",
                    "12/03 勤務8:00 時間外0:00 深夜0:00 休日0:00",
                    "12/04 勤務8:00 時間外0:00 深夜0:00 休日0:00",
                    "12/05 勤務4:00 時間外4:00 深夜0:00 休日0:00"},
                   {},
                   {dayOfText("2026/12/01"), dayOfText("2026/12/31")}},
        FigureCase{"breaks_inside_the_late_night_window",
                   {"11/02 21:00 出勤", "11/02 23:00 外出", "11/02 23:30 復帰", "11/03 03:00 外出",
                    "11/03 03:45 復帰", "11/03 06:00 退勤"},
                   {"11/02 勤務7:45 時間外0:00 深夜5:45 休日0:00"}},
        FigureCase{"a_break_open_at_the_clock_out_is_work",
                   {"11/02 21:00 出勤", "11/03 04:00 外出", "11/03 06:00 退勤"},
                   {"11/02 勤務9:00 時間外1:00 深夜7:00 休日0:00 復帰なし、休憩不足"}},
        FigureCase{"no_clock_out_no_figures",
                   {"11/02 08:00 出勤", "11/02 12:00 外出", "11/02 13:00 復帰", "11/03 08:00 出勤",
                    "11/03 20:00 退勤"},
                   {"11/02 勤務なし 退勤なし", "11/03 勤務12:00 時間外4:00 深夜0:00 休日0:00 休憩不足"}},
        FigureCase{"stray_stamps_no_figures",
                   {"11/02 12:00 外出", "11/02 17:00 退勤"},
                   {"11/02 勤務なし 出勤なし（外出 12:00）", "11/02 勤務なし 出勤なし"}},
        FigureCase{"late_night_overtime_counts_in_both",
                   {"11/02 14:00 出勤", "11/02 18:00 外出", "11/02 19:00 復帰", "11/03 00:00 退勤"},
                   {"11/02 勤務9:00 時間外1:00 深夜2:00 休日0:00"}}),
    [](const ::testing::TestParamInfo<FigureCase>& row) { return row.param.name; });

// Eleven-hour days, then thirteen-hour ones (5 h over the day each): 3 + 11
// × 5 = 58 h of overtime by 11/17; the 60 h line falls inside 11/18.
std::vector<std::string> longMonth()
{
    std::vector<std::string> stamps;
    // Adds one day's four stamps: clock-in 08:00, a break from 12:00 to 13:00, and the given
    // clock-out.
    const auto day = [&](int date, const char* until) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "11/%02d ", date);
        for (const std::string& stamp : {std::string("08:00 出勤"), std::string("12:00 外出"),
                                         std::string("13:00 復帰"), std::string(until) + " 退勤"})
            stamps.push_back(prefix + stamp);
    };
    // The first day, 08:00 to 20:00 less the break, is 11 h, 3 over. The fourteen later days run
    // to 22:00: 13 h each, 5 over.
    day(2, "20:00");
    for (const int date : {3, 4, 5, 6, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20})
        day(date, "22:00");
    return stamps;
}

TEST(Over60Hours, TheLineCrossedMidMonthFallsInTheShiftThatCrossesIt)
{
    const Timesheet sheet = sheetOf(longMonth(), {});
    std::vector<std::string> over;
    std::int64_t overtime = 0;
    for (const TimesheetRow& row : sheet.rows) {
        overtime += row.overtime;
        if (row.overtimeOver60 > 0)
            over.push_back(dateText(row.date()) + " " + durationText(row.overtimeOver60));
    }
    // 3 + 14 × 5 = 73 h of overtime. The twelfth long day takes the total from 58 to 63, so it
    // carries 3 h past 60. The two days after it carry 5 h each, 13 h in all, across 15 days
    // worked.
    EXPECT_EQ(overtime, 73 * 60);
    EXPECT_EQ(over, (std::vector<std::string>{"2026/11/18 3:00", "2026/11/19 5:00",
                                              "2026/11/20 5:00"}));
    ASSERT_EQ(sheet.totals.size(), 1u);
    EXPECT_EQ(sheet.totals[0].overtime, 73 * 60);
    EXPECT_EQ(sheet.totals[0].overtimeOver60, 13 * 60);
    EXPECT_EQ(sheet.totals[0].daysWorked, 15);
}

TEST(Over60Hours, CountsTheMonthBeforeThePeriodChosen)
{
    const Timesheet sheet = sheetOf(longMonth(), {}, {dayOfText("2026/11/18"), std::nullopt});
    ASSERT_EQ(sheet.totals.size(), 1u);
    // Only the last three long days fall in the range, so 15 h of overtime show. The past-60
    // figure is still 13 h, because earlier days of the month count toward the 60.
    EXPECT_EQ(sheet.totals[0].overtime, 15 * 60);
    EXPECT_EQ(sheet.totals[0].overtimeOver60, 13 * 60);
    ASSERT_TRUE(sheet.days);
    EXPECT_EQ(periodText(*sheet.days), "2026/11/18〜2026/11/20");
}

TEST(Over60Hours, StartsAgainEachMonth)
{
    std::vector<std::string> stamps = longMonth();
    // A December day of 08:00 to 22:00 with no break is 14 h, 6 over. The past-60 count restarts
    // at zero for the new month.
    for (const char* stamp : {"12/01 08:00 出勤", "12/01 22:00 退勤"})
        stamps.push_back(stamp);
    const Timesheet sheet = sheetOf(stamps, {});
    ASSERT_EQ(sheet.totals.size(), 2u);
    EXPECT_EQ(sheet.totals[1].month, 12);
    EXPECT_EQ(sheet.totals[1].overtime, 6 * 60);
    EXPECT_EQ(sheet.totals[1].overtimeOver60, 0);
}

// Fifteen days of 5 h overtime from 10/26 to 11/13: each calendar month
// stays under 60 h, the pay month closing on the 20th does not.
std::vector<std::string> closingMonth()
{
    std::vector<std::string> stamps;
    // 15 days of 13 h, 5 over each. October holds 5 days (25 h) and November holds 10 (50 h), each
    // under 60. The pay month closing on the 20th holds all 75 h.
    for (const char* date : {"10/26", "10/27", "10/28", "10/29", "10/30", "11/02", "11/03", "11/04",
                             "11/05", "11/06", "11/09", "11/10", "11/11", "11/12", "11/13"})
        for (const char* stamp : {" 08:00 出勤", " 12:00 外出", " 13:00 復帰", " 22:00 退勤"})
            stamps.push_back(std::string(date) + stamp);
    return stamps;
}

TEST(Over60Hours, CountedPerPayMonthAcrossTwoCalendarMonths)
{
    std::int64_t past60 = 0;
    const Timesheet byCalendar = sheetOf(closingMonth(), {});
    for (const TimesheetRow& row : byCalendar.rows)
        past60 += row.overtimeOver60;
    EXPECT_EQ(past60, 0);
    ASSERT_EQ(byCalendar.totals.size(), 2u);

    const Timesheet byPayMonth = sheetOf(closingMonth(), {.closingDay = 20},
                                         monthRange(2026, 11, 20));
    ASSERT_EQ(byPayMonth.totals.size(), 1u);
    EXPECT_EQ(byPayMonth.totals[0].month, 11);
    EXPECT_EQ(byPayMonth.totals[0].overtime, 75 * 60);
    EXPECT_EQ(byPayMonth.totals[0].overtimeOver60, 15 * 60);
    ASSERT_TRUE(byPayMonth.totals[0].limits);
    // The pay month's 75 h of overtime crosses a limit recorded in limits, whose text is checked
    // here.
    EXPECT_EQ(limitText(byPayMonth.totals[0].limits->crossed), "月45時間超");
}

TEST(PayMonths, TheClosingDayEndsItsMonthAndTheDayAfterStartsTheNext)
{
    const Timesheet sheet =
        sheetOf({"11/20 08:00 出勤", "11/20 17:00 退勤", "11/21 08:00 出勤", "11/21 17:00 退勤"},
                {.closingDay = 20});
    // With closing day 20, the 20th closes the first pay month and the 21st opens the next,
    // labeled one month later.
    ASSERT_EQ(sheet.totals.size(), 2u);
    EXPECT_EQ(monthText(sheet.totals[0].year, sheet.totals[0].month), "2026/11");
    EXPECT_EQ(monthText(sheet.totals[1].year, sheet.totals[1].month), "2026/12");
    const Timesheet december = sheetOf({"11/20 08:00 出勤", "11/20 17:00 退勤", "11/21 08:00 出勤",
                                        "11/21 17:00 退勤"},
                                       {.closingDay = 20}, *parseYearMonth("2026-12", 20));
    ASSERT_EQ(december.rows.size(), 1u);
    EXPECT_EQ(dateText(december.rows[0].date()), "2026/11/21");
}

TEST(BreakLength, FlaggedInTheRowAndCountedAsARowToLookAt)
{
    const Timesheet sheet =
        sheetOf({"11/02 08:00 出勤", "11/02 12:00 外出", "11/02 12:44 復帰", "11/02 14:45 退勤"}, {});
    ASSERT_EQ(sheet.rows.size(), 1u);
    // 08:00 to 14:45 less a 44-minute break is 6:01 worked. The row is flagged 休憩不足, and the
    // month's flaggedRows counts it once.
    EXPECT_EQ(figures(sheet.rows[0], sheet.numbers), "11/02 勤務6:01 時間外0:00 深夜0:00 休日0:00 休憩不足");
    EXPECT_EQ(sheet.totals[0].flaggedRows, 1);
}

// Each month of each number counts its own 60 hours: what lies past them is
// the month's overtime less 60 hours, however the months' rows fall.
TEST(Months, OvertimePastSixtyHoursStartsAgainEachMonth)
{
    // A fixed seed keeps the random stamps the same on every run.
    std::mt19937 random(12);
    NumberTable numbers;
    numbers.add("1");
    numbers.add("2");
    std::vector<Event> all;
    const std::int64_t start = minuteOf("2003/01/10 00:00");
    for (std::uint32_t number = 0; number < 2; ++number) {
        // About one day in five is skipped. Clock-in falls between 07:00 and 16:59, and clock-out
        // 8 h to about 16 h later, so some shifts cross midnight or a month's end.
        for (std::int64_t day = 0; day < 80; ++day) {
            if (random() % 5 == 0)
                continue;
            // Long days, some across midnight and some across a month's end.
            const std::int64_t in = start + day * 1440 + 7 * 60 + static_cast<std::int64_t>(random() % 600);
            const std::int64_t out = in + 8 * 60 + static_cast<std::int64_t>(random() % 480);
            for (const auto& [minute, kind] : {std::pair(in, StampKind::ClockIn),
                                               std::pair(out, StampKind::ClockOut)})
                all.push_back({minute, number, kind, all.size()});
        }
    }
    std::vector<TimesheetRow> rows = pairShifts(all);
    sortRows(rows, numbers);
    computeFigures(rows, FigureSettings{});

    // Rows are grouped by number and by the calendar month of their clock-in time.
    std::map<std::tuple<std::uint32_t, int, int>, std::pair<std::int64_t, std::int64_t>> months;
    for (const TimesheetRow& row : rows) {
        const LocalDateTime t = stampTime(row.at);
        auto& [overtime, past60] = months[{row.number, t.year, t.month}];
        overtime += row.overtime;
        past60 += row.overtimeOver60;
    }
    // The 80 days from the start cover three calendar months, and with two numbers that gives six
    // groups.
    ASSERT_EQ(months.size(), 6u);
    int monthsPast60 = 0;
    for (const auto& [month, sums] : months) {
        EXPECT_EQ(sums.second, std::max<std::int64_t>(0, sums.first - 60 * 60))
            << std::get<0>(month) << " " << std::get<2>(month);
        monthsPast60 += sums.second > 0 ? 1 : 0;
    }
    // Most groups must actually pass 60 h, so the equality above is checked on months that cross
    // the line and not only on zeros.
    EXPECT_GE(monthsPast60, 4);
}

} // namespace
} // namespace stampora::records
