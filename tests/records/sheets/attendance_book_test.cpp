/*
 * Tests the attendance book built from a Timesheet. attendanceBook lays out every day of the
 * period with that day's rows, one line per shift. attendanceBookOf and attendanceBooks add the
 * number's text, the period, the settings text, each day's legal day off mark and the monthly
 * totals. Events for number 1 are made by overwriting the number of events that eventsOf gives.
 */
#include "tests/records/timesheet_fixtures.h"
#include "records/sheets/attendance_book.h"
#include "records/figures/book_lines.h"
#include "records/sheets/cell_texts.h"
#include "records/figures/timesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// November 2026 begins on a Sunday: 11/01, 11/08, ... are Sundays.
std::int64_t dayOfText(const std::string& date) { return fixtures::minuteOf(date + " 00:00") / minutesPerDay; }

// Stamps are written "MM/DD HH:MM kind" and all fall in 2026.
std::vector<Event> events(const std::vector<std::string>& stamps) { return fixtures::eventsOf("2026", stamps); }

TEST(AttendanceBook, EveryDayOfThePeriodWithItsRowsUnderIt)
{
    NumberTable numbers;
    numbers.add("305");
    numbers.add("12");
    // Number 0 ("305") has two shifts on 11/02 and a lone 復帰 on 11/04; number 1 ("12") works only
    // on 11/03.
    std::vector<Event> all = events({"11/02 08:00 出勤", "11/02 12:00 退勤", "11/02 13:00 出勤",
                                     "11/02 17:00 退勤", "11/04 10:00 復帰"});
    for (Event& e : events({"11/03 08:00 出勤", "11/03 17:00 退勤"})) {
        e.number = 1;
        all.push_back(e);
    }
    const Timesheet sheet = buildTimesheet(all, numbers, {dayOfText("2026/11/01"),
                                                          dayOfText("2026/11/05")}, {});
    std::vector<std::string> lines;
    // For number 0 over 11/01 to 11/05, a day with no rows still gets one blank line, and 11/02
    // gets two lines. 11/03 is blank because that shift belongs to number 1. substr(5) drops the
    // "2026/" of the date text.
    for (const BookLine& line : attendanceBook(sheet.rows, 0, *sheet.days)) {
        const std::vector<std::string> texts = bookTexts(line);
        lines.push_back(texts[0].substr(5) + texts[1] + " " + texts[2] + "-" + texts[3] + " "
                        + texts[10]);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"11/01日 - ", "11/02月 08:00-12:00 ",
                                               "11/02月 13:00-17:00 ", "11/03火 - ",
                                               "11/04水 - 出勤なし（復帰 10:00）", "11/05木 - "}));
    // Number 1 ("12") comes before number 0 ("305"), the same order attendanceBooks gives below.
    EXPECT_EQ(numbersWithRows(sheet.rows), (std::vector<std::uint32_t>{1, 0}));
}

// The book as the workbook and the printed page draw it: each day its
// texts and whether it is the legal day off, then the number's months.
TEST(AttendanceBook, DaysMarkedAndTotalsOfTheNumber)
{
    NumberTable numbers;
    numbers.add("305");
    numbers.add("12");
    // The 22:00 shift ends on 11/01 at 06:00 and stays on the line of 10/31, with its out time
    // dated. The 09:00 shift follows it after three hours, and the expected texts mark the first
    // shift 休憩不足.
    std::vector<Event> all = events({"10/31 22:00 出勤", "11/01 06:00 退勤", "11/01 09:00 出勤",
                                     "11/01 12:00 退勤", "11/02 12:00 外出"});
    for (Event& e : events({"11/03 08:00 出勤", "11/03 17:00 退勤"})) {
        e.number = 1;
        all.push_back(e);
    }
    // With default settings 11/01, a Sunday, is the day off. legalHoliday 6 marks Saturday 10/31.
    // With nullopt no day is marked.
    const struct {
        FigureSettings settings;
        std::vector<bool> dayOff; // 10/31 to 11/02
    } cases[] = {{{}, {false, true, false}},
                 {{.legalHoliday = 6}, {true, false, false}},
                 {{.legalHoliday = std::nullopt}, {false, false, false}}};
    for (const auto& c : cases) {
        const Timesheet sheet = buildTimesheet(all, numbers, {dayOfText("2026/10/31"),
                                                              dayOfText("2026/11/02")}, c.settings);
        const AttendanceBook book = attendanceBookOf(sheet, 0);
        EXPECT_EQ(book.numberText, "305");
        std::vector<std::string> days;
        std::vector<bool> dayOff;
        for (const BookDay& day : book.days) {
            // The texts stored for a day must match what bookTexts makes of its line.
            EXPECT_EQ(day.texts, bookTexts(day.line));
            days.push_back(day.texts[0].substr(5) + day.texts[1] + " " + day.texts[2] + "-"
                           + day.texts[3] + " " + day.texts[10]);
            dayOff.push_back(day.dayOff);
        }
        EXPECT_EQ(days, (std::vector<std::string>{"10/31土 22:00-2026/11/01 06:00 休憩不足",
                                                  "11/01日 09:00-12:00 ",
                                                  "11/02月 - 出勤なし（外出 12:00）"}));
        EXPECT_EQ(dayOff, c.dayOff) << settingsText(c.settings);
        // The period crosses a month end, so there is one total for 2026/10 and one for 2026/11.
        ASSERT_EQ(book.totals.size(), 2u);
        EXPECT_EQ(book.totals[0].texts[0], "2026/10");
        EXPECT_EQ(book.totals[1].texts[0], "2026/11");
        // 集計's texts but the number and the name, which the book's head has.
        const std::vector<std::string> texts = totalTexts(book.totals[1].total, numbers, "");
        // Columns 2 to 10 of totalTexts, nine texts, are the ones the book keeps.
        EXPECT_EQ(book.totals[1].texts, std::vector<std::string>(texts.begin() + 2, texts.begin() + 11));
        EXPECT_EQ(book.period, "2026/10/31〜2026/11/02");
        EXPECT_EQ(book.settings, settingsText(c.settings));
    }
    // Over the whole range both numbers have rows, so there are two books, ordered "12" then
    // "305".
    const Timesheet sheet = buildTimesheet(all, numbers, {}, {});
    const std::vector<AttendanceBook> books = attendanceBooks(sheet);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].numberText, "12");
    EXPECT_EQ(books[1].numberText, "305");
}

} // namespace
} // namespace stampora::records
