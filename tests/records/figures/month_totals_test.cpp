/*
 * Checks that monthTotals, given the rows pairShifts builds from fixture stamps, gives one total
 * per number and month, counting days worked, worked time and flagged rows.
 */
#include "tests/records/timesheet_fixtures.h"
#include "records/figures/month_totals.h"
#include "records/figures/shift_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

std::vector<Event> events(const std::vector<std::string>& stamps) { return fixtures::eventsOf("2003", stamps); }

TEST(Months, TotalsPerNumberAndMonth)
{
    std::vector<Event> all = events({"01/31 08:00 出勤", "01/31 12:00 退勤", "01/31 13:00 出勤",
                                     "01/31 17:00 退勤", "02/03 10:00 退勤"});
    // Events from a second fixture call are given number 1, so number 1 has its own February row;
    // number 0's 02/03 10:00 clock-out comes after a closed shift, so it has no clock-in.
    for (Event& e : events({"02/03 08:00 出勤", "02/03 09:30 退勤"})) {
        e.number = 1;
        all.push_back(e);
    }
    std::vector<std::string> seen;
    for (const MonthTotal& t : monthTotals(pairShifts(all)))
        seen.push_back(std::to_string(t.number) + " " + std::to_string(t.month) + " "
                       + std::to_string(t.daysWorked) + " " + durationText(t.worked) + " "
                       + std::to_string(t.flaggedRows));
    // Two shifts on one date are one day worked; a stray clock-out is a
    // flagged row but no day.
    EXPECT_EQ(seen, (std::vector<std::string>{"0 1 1 8:00 0", "0 2 0 0:00 1", "1 2 1 1:30 0"}));
}

} // namespace
} // namespace stampora::records
