/*
 * Tests the figures a timesheet builds from stamp lists: worked, overtime, late-night and holiday
 * time per row, the monthly 60-hour overtime line, break-length checks, the per-number attendance
 * book and sheet names made from numbers. Helpers turn short "MM/DD HH:MM kind" stamps of 2026
 * into Events and build a sheet with a one-entry number table. Each row is rendered from its
 * detail texts, so expected results read as the CSV shows them. Parameterised suites hold each
 * rule's cases as data, and the Over60Hours tests share longMonth's stamps but differ in the
 * period or extra stamps given.
 */
#include "tests/support/record_files.h"
#include "records/sheets.h"
#include "records/timesheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

// November 2026 begins on a Sunday: 11/01, 11/08, ... are Sundays.
std::int64_t minuteOf(const std::string& text) { return stampMinute(*parseStampTime(text)); }
// The day number is the minute of that date's midnight divided by 1440 minutes a day; tests use it
// to bound a DateRange.
std::int64_t dayOfText(const std::string& date) { return minuteOf(date + " 00:00") / 1440; }

// "11/07 21:00 出勤" of employee 0 in 2026; the list's order is the order
// in which the stamps were recorded.
std::vector<Event> events(const std::vector<std::string>& stamps)
{
    std::vector<Event> out;
    for (const std::string& stamp : stamps) {
        Event e;
        // A stamp must read "MM/DD HH:MM kind": its first eleven characters are the date and time,
        // given the year 2026 here, and the text after the space at index 11 names the kind.
        e.minute = minuteOf("2026/" + stamp.substr(0, 11));
        e.kind = *stampKindOf(stamp.substr(12));
        // order is the stamp's index in this list, so separate calls each number from 0; number is
        // left as Event sets it.
        e.order = out.size();
        out.push_back(e);
    }
    return out;
}

// A row's figures as the CSV shows them: "11/07 勤務9:00 時間外0:00 深夜7:00
// 休日6:00", and its 注意 if any.
std::string figures(const TimesheetRow& row, const NumberTable& numbers)
{
    // Only indexes 1 and 6 to 10 are read here: the date, the worked time, the three figure texts
    // and the note.
    const std::array<std::string, 11> texts = detailTexts(row, numbers);
    // substr(5) drops the "2026/" of the date text, and an empty worked text shows as なし so rows
    // without figures still render.
    std::string text = texts[1].substr(5) + " 勤務" + (texts[6].empty() ? "なし" : texts[6]);
    // A row without a worked shift must leave all three figure texts empty; a failed check marks
    // the test but the text is still returned.
    if (row.worked)
        text += " 時間外" + texts[7] + " 深夜" + texts[8] + " 休日" + texts[9];
    else
        EXPECT_TRUE(texts[7].empty() && texts[8].empty() && texts[9].empty()) << text;
    // The note is appended after a space only when present, so a row without one ends at its 休日
    // figure.
    return texts[10].empty() ? text : text + " " + texts[10];
}

// Every stamp belongs to 305, the table's one entry, and the table is moved into the built sheet.
Timesheet sheetOf(const std::vector<std::string>& stamps, const FigureSettings& settings,
                  const DateRange& range = {})
{
    NumberTable numbers;
    numbers.add("305");
    return buildTimesheet(events(stamps), std::move(numbers), range, settings);
}

// One case: the stamps in recorded order, the rendered rows expected in the sheet's order, and
// settings and range left at their defaults unless the case names them.
struct FigureCase {
    std::string name;
    std::vector<std::string> stamps;
    std::vector<std::string> rows;
    FigureSettings settings = {};
    DateRange range = {};
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

// The whole list of rendered rows is compared, so a missing or extra row fails as surely as a
// wrong figure.
TEST_P(Figures, OfEachShift)
{
    const Timesheet sheet = sheetOf(GetParam().stamps, GetParam().settings, GetParam().range);
    std::vector<std::string> rows;
    for (const TimesheetRow& row : sheet.rows)
        rows.push_back(figures(row, sheet.numbers));
    EXPECT_EQ(rows, GetParam().rows);
}

// With the week from Monday, in-day hours are 8 + 4 × 7 = 36 by Friday; Monday's 2 h beyond the
// day are already overtime and stay out. Saturday's 6 h reach 42: 2 over a 40-hour week, none
// under 44.
const std::vector<std::string> longWeek = {
    // Monday 10 h (2 h over the day), Tuesday to Friday 7 h, Saturday 6 h.
    "11/02 08:00 出勤", "11/02 12:00 外出", "11/02 13:00 復帰", "11/02 19:00 退勤",
    "11/03 09:00 出勤", "11/03 12:00 外出", "11/03 13:00 復帰", "11/03 17:00 退勤",
    "11/04 09:00 出勤", "11/04 12:00 外出", "11/04 13:00 復帰", "11/04 17:00 退勤",
    "11/05 09:00 出勤", "11/05 12:00 外出", "11/05 13:00 復帰", "11/05 17:00 退勤",
    "11/06 09:00 出勤", "11/06 12:00 外出", "11/06 13:00 復帰", "11/06 17:00 退勤",
    "11/07 08:00 出勤", "11/07 14:00 退勤"};

const std::vector<std::string> longWeekRows = {
    "11/02 勤務10:00 時間外2:00 深夜0:00 休日0:00", "11/03 勤務7:00 時間外0:00 深夜0:00 休日0:00",
    "11/04 勤務7:00 時間外0:00 深夜0:00 休日0:00", "11/05 勤務7:00 時間外0:00 深夜0:00 休日0:00",
    "11/06 勤務7:00 時間外0:00 深夜0:00 休日0:00"};

// Takes the rows by value, so each case gets its own copy with its own last row.
std::vector<std::string> plus(std::vector<std::string> rows, const std::string& last)
{
    rows.push_back(last);
    return rows;
}

// Late night is 22:00 to 05:00, and hours on the legal day off (Sunday unless set) are 休日 and stay
// out of overtime: Saturday 21:00 to Sunday 06:00 is 9 h, 6 on Sunday, leaving 3 h and no
// overtime. In the December case, Sunday 11/29 stays out of the week's count. So 8 h on 11/30 (its
// break counted though stamped after the 退勤) plus 4 × 8 h reach 40 by 12/04, and all 4 h of 12/05
// are over; the range shows December's rows only.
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
    // Adds a day's four stamps: in at 08:00, a 12:00 to 13:00 break, and out at until, so the day
    // works until minus 9 h (20:00 gives 11 h).
    const auto day = [&](int date, const char* until) {
        // "11/DD " is six characters plus the terminating null, within the eight bytes.
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "11/%02d ", date);
        for (const std::string& stamp : {std::string("08:00 出勤"), std::string("12:00 外出"),
                                         std::string("13:00 復帰"), std::string(until) + " 退勤"})
            stamps.push_back(prefix + stamp);
    };
    day(2, "20:00");
    // Fourteen weekdays of 13 h each; no seven days hold more than five of them, so their in-day 8
    // h never pass 40 a week, and all overtime is the daily excess.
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
    // 3 + 14 × 5 = 73 h of overtime over 15 worked days.
    EXPECT_EQ(overtime, 73 * 60);
    // 11/18's 5 h split as 2 h up to 60 and 3 h over; 11/19 and 11/20 lie wholly over, giving 13 h
    // past the line.
    EXPECT_EQ(over, (std::vector<std::string>{"2026/11/18 3:00", "2026/11/19 5:00",
                                              "2026/11/20 5:00"}));
    ASSERT_EQ(sheet.totals.size(), 1u);
    EXPECT_EQ(sheet.totals[0].overtime, 73 * 60);
    EXPECT_EQ(sheet.totals[0].overtimeOver60, 13 * 60);
    EXPECT_EQ(sheet.totals[0].daysWorked, 15);
}

TEST(Over60Hours, CountsTheMonthBeforeThePeriodChosen)
{
    // From 11/18 on, the 58 h of earlier November overtime still count toward the 60 line. The
    // split stays the same while the total holds only 3 × 5 = 15 h.
    const Timesheet sheet = sheetOf(longMonth(), {}, {dayOfText("2026/11/18"), std::nullopt});
    ASSERT_EQ(sheet.totals.size(), 1u);
    EXPECT_EQ(sheet.totals[0].overtime, 15 * 60);
    EXPECT_EQ(sheet.totals[0].overtimeOver60, 13 * 60);
    ASSERT_TRUE(sheet.days);
    // With no end given, the shown period ends at the last date with stamps.
    EXPECT_EQ(periodText(*sheet.days), "2026/11/18〜2026/11/20");
}

TEST(Over60Hours, StartsAgainEachMonth)
{
    std::vector<std::string> stamps = longMonth();
    // 12/01 from 08:00 to 22:00 with no break is 14 h, 6 over the day's 8.
    for (const char* stamp : {"12/01 08:00 出勤", "12/01 22:00 退勤"})
        stamps.push_back(stamp);
    const Timesheet sheet = sheetOf(stamps, {});
    ASSERT_EQ(sheet.totals.size(), 2u);
    EXPECT_EQ(sheet.totals[1].month, 12);
    EXPECT_EQ(sheet.totals[1].overtime, 6 * 60);
    // December's count starts from zero, so its 6 h stay far under 60.
    EXPECT_EQ(sheet.totals[1].overtimeOver60, 0);
}

// Minutes worked and minutes of break, with whether breakTooShort should flag them.
struct BreakCase {
    std::string name;
    std::int64_t worked;
    std::int64_t breakMinutes;
    bool tooShort;
};

class BreakLength : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakLength, BothSidesOfEachLine)
{
    EXPECT_EQ(breakTooShort(GetParam().worked, GetParam().breakMinutes), GetParam().tooShort);
}

// The lines lie at 360 and 480 minutes worked: above 360 a break needs 45 minutes, above 480 it
// needs 60, and exactly on a line the lower rule holds.
INSTANTIATE_TEST_SUITE_P(
    Lines, BreakLength,
    ::testing::Values(BreakCase{"six_hours_no_break", 360, 0, false},
                      BreakCase{"just_over_six_hours_44_minutes", 361, 44, true},
                      BreakCase{"just_over_six_hours_45_minutes", 361, 45, false},
                      BreakCase{"eight_hours_45_minutes", 480, 45, false},
                      BreakCase{"just_over_eight_hours_45_minutes", 481, 45, true},
                      BreakCase{"just_over_eight_hours_59_minutes", 481, 59, true},
                      BreakCase{"just_over_eight_hours_an_hour", 481, 60, false}),
    [](const ::testing::TestParamInfo<BreakCase>& row) { return row.param.name; });

TEST(BreakLength, FlaggedInTheRowAndCountedAsARowToLookAt)
{
    // 08:00 to 14:45 less a 44-minute break is 361 minutes, one over six hours with a break one
    // minute short of 45.
    const Timesheet sheet =
        sheetOf({"11/02 08:00 出勤", "11/02 12:00 外出", "11/02 12:44 復帰", "11/02 14:45 退勤"}, {});
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(figures(sheet.rows[0], sheet.numbers), "11/02 勤務6:01 時間外0:00 深夜0:00 休日0:00 休憩不足");
    EXPECT_EQ(sheet.totals[0].flaggedRows, 1);
}

TEST(AttendanceBook, EveryDayOfThePeriodWithItsRowsUnderIt)
{
    // Index 0 is 305 and index 1 is 12, as Event.number refers to them.
    NumberTable numbers;
    numbers.add("305");
    numbers.add("12");
    std::vector<Event> all = events({"11/02 08:00 出勤", "11/02 12:00 退勤", "11/02 13:00 出勤",
                                     "11/02 17:00 退勤", "11/04 10:00 復帰"});
    // This batch is moved to number 1 and appended after the first, its order again counting from
    // 0.
    for (Event& e : events({"11/03 08:00 出勤", "11/03 17:00 退勤"})) {
        e.number = 1;
        all.push_back(e);
    }
    const Timesheet sheet = buildTimesheet(all, numbers, {dayOfText("2026/11/01"),
                                                          dayOfText("2026/11/05")}, {});
    std::vector<std::string> lines;
    // Number 0's book has a line for every day of the range, with empty times on a day without
    // rows. Number 1's 11/03 shift leaves 305's 11/03 empty, and the lone 復帰 on 11/04 shows only
    // in its note.
    for (const BookLine& line : attendanceBook(sheet.rows, 0, *sheet.days)) {
        const std::array<std::string, 11> texts = bookTexts(line);
        // texts[0] is the date with its year cut by substr(5), texts[1] the weekday, texts[2] and
        // texts[3] the in and out times, texts[10] the note.
        lines.push_back(texts[0].substr(5) + texts[1] + " " + texts[2] + "-" + texts[3] + " "
                        + texts[10]);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"11/01日 - ", "11/02月 08:00-12:00 ",
                                               "11/02月 13:00-17:00 ", "11/03火 - ",
                                               "11/04水 - 出勤なし（復帰 10:00）", "11/05木 - "}));
    // Both numbers have rows, and the list gives index 1 before index 0.
    EXPECT_EQ(numbersWithRows(sheet.rows), (std::vector<std::uint32_t>{1, 0}));
}

struct SheetNameCase {
    std::string name;
    std::vector<std::string> numbers;
    std::vector<std::string> sheets;
};

class SheetNames : public ::testing::TestWithParam<SheetNameCase> {};

TEST_P(SheetNames, AreValidAndUnique)
{
    EXPECT_EQ(bookSheetNames(GetParam().numbers), GetParam().sheets);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, SheetNames,
    ::testing::Values(
        SheetNameCase{"as_they_are", {"305", "007", "ｱ1"}, {"305", "007", "ｱ1"}},
        SheetNameCase{"empty_number", {""}, {"番号なし"}},
        SheetNameCase{"characters_a_name_cannot_hold", {"a/b\\c?d*e[f]g:h"}, {"a_b_c_d_e_f_g_h"}},
        SheetNameCase{"apostrophes_at_the_ends", {"'7'"}, {"_7_"}},
        SheetNameCase{"beside_the_other_sheets", {"明細", "集計", "history"},
                      {"明細 (2)", "集計 (2)", "history (2)"}},
        SheetNameCase{"differing_only_in_case", {"A1", "a1", "Ａ1", "ａ1"},
                      {"A1", "a1 (2)", "Ａ1", "ａ1 (2)"}},
        SheetNameCase{"replaced_into_the_same", {"1/2", "1_2"}, {"1_2", "1_2 (2)"}},
        SheetNameCase{"cut_to_31_characters",
                      {std::string(40, '9'), std::string(35, '9')},
                      {std::string(31, '9'), std::string(27, '9') + " (2)"}},
        SheetNameCase{"cut_by_characters_not_bytes",
                      {"社員" + std::string(30, '1')},
                      {"社員" + std::string(29, '1')}}),
    [](const ::testing::TestParamInfo<SheetNameCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
