// The timesheet with a 社員名簿: names beside the numbers, everyone employed
// in the period on the sheets, and the rows nobody on the list owns.
#include "tests/records/timesheet_fixtures.h"
#include "records/sheets/attendance_book.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/sheets/columns/total_columns.h"
#include "records/staff/staff_file.h"
#include "records/figures/timesheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Gives a date's day number, which is its minute count divided by minutesPerDay; DateRange bounds
// are given in this unit.
std::int64_t dayOfText(const std::string& date)
{
    return fixtures::minuteOf(date + " 00:00") / minutesPerDay;
}

// 12 leaves on 11/03, 7 joins on 11/04, 40 never stamps, 50 left before.
const std::string staffCsv = "社員番号,氏名,フリガナ,入社日,退職日,所属\r\n"
                             "305,山田 太郎,ヤマダ タロウ,2020/04/01,,本店\r\n"
                             "12,佐藤 花子,サトウ ハナコ,,2026/11/03,\r\n"
                             "7,鈴木 一郎,スズキ イチロウ,2026-11-04,,\r\n"
                             "40,高橋 次郎,,,,\r\n"
                             "50,田中 三郎,,,2026/10/31,\r\n";

// Stamps per number text, in November 2026.
Timesheet sheetOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& stamps,
                  const DateRange& range, bool withList = true)
{
    NumberTable numbers;
    std::vector<Event> all;
    for (const auto& [number, list] : stamps) {
        const std::uint32_t id = numbers.add(number);
        for (Event e : fixtures::eventsOf("2026", list)) {
            e.number = id;
            // Shifts each number's recording orders past the events already collected, so orders
            // stay distinct across numbers.
            e.order += all.size();
            all.push_back(e);
        }
    }
    std::shared_ptr<const StaffList> staff;
    // Without the list, staff stays null; the last test expects empty names and no staff flags in
    // that case.
    if (withList)
        staff = std::make_shared<const StaffList>(parseStaffList(staffCsv, "staff.csv"));
    return buildTimesheet(std::move(all), std::move(numbers), range, {}, staff);
}

// As text, 0007 is not the roster's 7; 99 is not on the roster and never clocks out; 12 stamps on
// 11/03, its leaving date, and on 11/05, after it.
const std::vector<std::pair<std::string, std::vector<std::string>>> november{
    {"305", {"11/02 09:00 出勤", "11/02 14:00 退勤"}},
    {"12", {"11/03 09:00 出勤", "11/03 12:00 退勤", "11/05 09:00 出勤", "11/05 12:00 退勤"}},
    {"0007", {"11/04 09:00 出勤", "11/04 12:00 退勤"}},
    {"99", {"11/01 09:00 出勤"}},
};

std::vector<std::string> peopleOf(const Timesheet& sheet)
{
    std::vector<std::string> out;
    // people holds ids in sheet order, and a number not on the roster gets an empty name.
    for (const std::uint32_t id : sheet.people)
        out.push_back(sheet.numbers.text(id) + " " + std::string(sheet.staff.name(id)));
    return out;
}

TEST(SheetStaff, NamesEveryoneEmployedAndMarksTheRowsNobodyOwns)
{
    // The period runs from 11/01 to 11/05, five days, which is why the blank book below has five
    // days.
    const Timesheet sheet =
        sheetOf(november, {dayOfText("2026/11/01"), dayOfText("2026/11/05")});
    // 40 without a stamp is there; 50, gone before the period, is not.
    EXPECT_EQ(peopleOf(sheet), (std::vector<std::string>{"0007 ", "7 鈴木 一郎", "12 佐藤 花子",
                                                         "40 高橋 次郎", "99 ", "305 山田 太郎"}));
    std::vector<std::string> rows;
    for (const TimesheetRow& row : sheet.rows) {
        const auto texts = detailTexts(row, sheet.numbers, sheet.staff.name(row.number));
        // Keeps the number, name, date and column 11, the flags text; substr(5) cuts 2026/11/04
        // down to 11/04.
        rows.push_back(texts[0] + "," + texts[1] + "," + texts[2].substr(5) + "," + texts[11]);
    }
    // The leaving date itself is within employment, so only 12's row on 11/05 is marked.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0007,,11/04,名簿にない", "12,佐藤 花子,11/03,",
                        "12,佐藤 花子,11/05,在籍期間外", "99,,11/01,退勤なし、名簿にない",
                        "305,山田 太郎,11/02,"}));
    // There is one warning per number with marked rows, and the one for 0007 also names the
    // roster's 7.
    EXPECT_EQ(staffWarnings(sheet.rows, sheet.staff, sheet.numbers),
              (std::vector<std::string>{
                  "社員番号 0007 の 1 行は名簿にありません。記録の 0007 は名簿の 7 と別の番号です",
                  "社員番号 12 の 1 行は在籍期間外です", "社員番号 99 の 1 行は名簿にありません"}));

    // The one who never stamped: a month of zeros and a blank book.
    std::vector<std::string> totals;
    for (const MonthTotal& total : sheet.totals) {
        const auto texts = totalTexts(total, sheet.numbers, sheet.staff.name(total.number));
        totals.push_back(texts[0] + "," + texts[1] + "," + texts[2] + "," + texts[3] + ","
                         + texts[4] + "," + texts[9]);
    }
    // 12 has two days of 3h, which makes 6:00, with one marked row; 99's open shift counts as a
    // day but 0:00 worked.
    EXPECT_EQ(totals, (std::vector<std::string>{
                          "0007,,2026/11,1,3:00,1", "7,鈴木 一郎,2026/11,0,0:00,0",
                          "12,佐藤 花子,2026/11,2,6:00,1", "40,高橋 次郎,2026/11,0,0:00,0",
                          "99,,2026/11,1,0:00,1", "305,山田 太郎,2026/11,1,5:00,0"}));
    // Books follow the people order, so index 3 is 40, who has no stamps.
    const std::vector<AttendanceBook> books = attendanceBooks(sheet);
    ASSERT_EQ(books.size(), 6u);
    const AttendanceBook& blank = books[3];
    EXPECT_EQ(bookPersonText(blank), "社員番号 40　高橋 次郎");
    EXPECT_EQ(bookPersonText(books[0]), "社員番号 0007");
    ASSERT_EQ(blank.days.size(), 5u);
    // None of the blank book's days points at a row.
    for (const BookDay& day : blank.days)
        EXPECT_EQ(day.line.row, nullptr);
    ASSERT_EQ(blank.totals.size(), 1u);
    EXPECT_EQ(blank.totals[0].texts[1], "0"); // 出勤日数
}

// Over two months, a zero month only where the person was employed in it:
// 50, who left on the last day of October, has October alone.
TEST(SheetStaff, EmptyMonthsOnlyWhileEmployed)
{
    // Starting at 10/15 gives two months. 7 joined on 11/04, so it has November only; 40 and 305
    // have both months, stamped or not.
    const Timesheet sheet =
        sheetOf(november, {dayOfText("2026/10/15"), dayOfText("2026/11/05")});
    std::vector<std::string> months;
    for (const MonthTotal& total : sheet.totals)
        months.push_back(sheet.numbers.text(total.number) + " " + monthText(total.year, total.month));
    EXPECT_EQ(months, (std::vector<std::string>{"0007 2026/11", "7 2026/11", "12 2026/10",
                                                 "12 2026/11", "40 2026/10", "40 2026/11",
                                                 "50 2026/10", "99 2026/11", "305 2026/10", "305 2026/11"}));
}

// Without a list nothing is added or marked, and every name is empty.
TEST(SheetStaff, WithoutAListTheNumbersAlone)
{
    const Timesheet sheet =
        sheetOf(november, {dayOfText("2026/11/01"), dayOfText("2026/11/05")}, false);
    // 7 and 40 appeared above only because of the roster; here people are just the numbers that
    // stamped.
    EXPECT_EQ(peopleOf(sheet),
              (std::vector<std::string>{"0007 ", "12 ", "99 ", "305 "}));
    for (const TimesheetRow& row : sheet.rows)
        EXPECT_EQ(row.flags & (NotOnList | OutsideEmployment), 0u);
    // There are four totals, one per stamping number, all in November.
    EXPECT_EQ(sheet.totals.size(), 4u);
    EXPECT_TRUE(staffWarnings(sheet.rows, sheet.staff, sheet.numbers).empty());
}

} // namespace
} // namespace stampora::records
