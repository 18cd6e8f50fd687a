#include "tests/records/timesheet_fixtures.h"
#include "tests/support/record_files.h"
#include "records/figures/month_totals.h"
#include "records/figures/timesheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

using fixtures::described;
using fixtures::minuteOf;

std::vector<Event> events(const std::vector<std::string>& stamps) { return fixtures::eventsOf("2003", stamps); }

// A copy of a timesheet, as a window takes it from its worker, outlives
// the original: its numbers are its own.
TEST(Copies, ACopiedTimesheetKeepsItsNumbers)
{
    testing::TempDir dir;
    NumberTable numbers;
    testing::writeAll(dir.path(), {testing::line("305", "2003/02/15 08:00", "出勤"), testing::line("A-7", "2003/02/15 09:00", "出勤")});
    std::vector<Event> events;
    collectEvents(readFolder(dir.path(), numbers), 0, events);
    std::optional<Timesheet> copy;
    NumberTable assigned;
    {
        const Timesheet original = buildTimesheet(events, std::move(numbers), {}, {});
        copy = original;
        assigned = original.numbers;
        EXPECT_NE(&copy->numbers.text(0), &original.numbers.text(0));
        EXPECT_NE(&assigned.text(0), &original.numbers.text(0));
    }
    std::vector<std::string> texts;
    for (const TimesheetRow& row : copy->rows)
        texts.push_back(copy->numbers.text(row.number) + "/" + assigned.text(row.number));
    EXPECT_EQ(texts, (std::vector<std::string>{"305/305", "A-7/A-7"}));
    EXPECT_EQ(copy->numbers.add("A-7"), assigned.add("A-7"));
}

// A shift across a month's end belongs, whole, to the month of its 出勤.
TEST(Months, RowsAreChosenByDateAfterPairing)
{
    const std::vector<TimesheetRow> rows = pairShifts(events(
        {"01/31 22:00 出勤", "02/01 06:00 退勤", "02/01 22:00 出勤", "02/02 06:00 退勤",
         "02/02 08:00 出勤", "02/02 09:00 外出"}));
    const DateRange february{minuteOf("2003/02/01 00:00") / 1440, minuteOf("2003/02/28 00:00") / 1440};
    const DateRange january{std::nullopt, minuteOf("2003/01/31 00:00") / 1440};

    std::vector<TimesheetRow> inJanuary = rows;
    keepWithin(inJanuary, january);
    ASSERT_EQ(inJanuary.size(), 1u);
    EXPECT_EQ(described(inJanuary[0]), "2003/01/31 22:00-2003/02/01 06:00 外出0/0:00 勤務8:00 休憩不足");

    std::vector<TimesheetRow> inFebruary = rows;
    keepWithin(inFebruary, february);
    ASSERT_EQ(inFebruary.size(), 2u);
    const std::vector<MonthTotal> totals = monthTotals(inFebruary);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].year, 2003);
    EXPECT_EQ(totals[0].month, 2);
    EXPECT_EQ(totals[0].daysWorked, 2);
    EXPECT_EQ(totals[0].worked, 8 * 60);
    EXPECT_EQ(totals[0].flaggedRows, 2); // a clock-out missing, a break too short
    EXPECT_EQ(totals[0].correctionRows, 1); // of them, the clock-out alone needs a correction
}

} // namespace
} // namespace stampora::records
