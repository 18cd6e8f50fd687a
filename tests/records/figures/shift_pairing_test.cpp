/*
 * Tests pairShifts, which turns clock-in, going-out, coming-back and clock-out stamps into shift
 * rows. Each row is rendered by fixtures::described as its times, breaks taken and their length,
 * worked time and flags. The table covers normal, overnight, missing and stray stamps and ties
 * within one minute. A last test checks that different numbers' stamps are paired apart.
 */
#include "tests/records/timesheet_fixtures.h"
#include "records/figures/shift_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

using fixtures::described;
using fixtures::minuteOf;

std::vector<Event> events(const std::vector<std::string>& stamps) { return fixtures::eventsOf("2003", stamps); }

// Holds fixture stamps in 2003 and the described rows expected from them, in order.
struct PairCase {
    std::string name;
    std::vector<std::string> stamps;
    std::vector<std::string> rows;
};

class Pairing : public ::testing::TestWithParam<PairCase> {};

TEST_P(Pairing, GivesTheRows)
{
    std::vector<std::string> rows;
    for (const TimesheetRow& row : pairShifts(events(GetParam().stamps)))
        rows.push_back(described(row));
    EXPECT_EQ(rows, GetParam().rows);
}

// A day from 08:00 to 17:00 with a 12:00 to 13:00 break works 9h less 1h, which is 8:00; the night
// shift works 8:30 less 0:45, which is 7:45, dated by its clock-in. A clock-out 25h later is not
// paired, but one exactly 24h later is. A second going-out replaces the first, so only 0:30 of
// break counts. An unclosed break adds no break time.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Pairing,
    ::testing::Values(
        PairCase{"day_with_a_break",
                 {"02/15 08:00 出勤", "02/15 12:00 外出", "02/15 13:00 復帰", "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出1/1:00 勤務8:00"}},
        PairCase{"night_shift_belongs_to_its_clock_in",
                 {"02/15 22:00 出勤", "02/16 02:00 外出", "02/16 02:45 復帰", "02/16 06:30 退勤"},
                 {"2003/02/15 22:00-2003/02/16 06:30 外出1/0:45 勤務7:45"}},
        PairCase{"forgotten_clock_out",
                 {"02/15 08:00 出勤", "02/16 08:05 出勤", "02/16 17:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/16 08:05-17:00 外出0/0:00 勤務8:55 休憩不足"}},
        PairCase{"break_never_closed",
                 {"02/15 08:00 出勤", "02/15 12:00 外出", "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 復帰なし、休憩不足"}},
        PairCase{"second_going_out_drops_the_first",
                 {"02/15 08:00 出勤", "02/15 10:00 外出", "02/15 12:00 外出", "02/15 12:30 復帰",
                  "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出1/0:30 勤務8:30 復帰なし、休憩不足"}},
        PairCase{"stray_come_back",
                 {"02/15 09:00 復帰", "02/15 10:00 出勤", "02/15 11:00 復帰", "02/15 18:00 退勤"},
                 {"2003/02/15 - 外出0/0:00 勤務なし 出勤なし（復帰 09:00）",
                  "2003/02/15 10:00-18:00 外出0/0:00 勤務8:00 外出なし、休憩不足"}},
        PairCase{"stray_going_out_and_clock_out",
                 {"02/15 12:00 外出", "02/15 17:00 退勤"},
                 {"2003/02/15 - 外出0/0:00 勤務なし 出勤なし（外出 12:00）",
                  "2003/02/15 -17:00 外出0/0:00 勤務なし 出勤なし"}},
        PairCase{"clock_out_after_25_hours",
                 {"02/15 08:00 出勤", "02/16 09:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/16 -09:00 外出0/0:00 勤務なし 出勤なし"}},
        PairCase{"clock_out_after_exactly_24_hours",
                 {"02/15 08:00 出勤", "02/16 08:00 退勤"},
                 {"2003/02/15 08:00-2003/02/16 08:00 外出0/0:00 勤務24:00 休憩不足"}},
        PairCase{"open_at_the_end_with_a_break_open",
                 {"02/15 08:00 出勤", "02/15 12:00 外出"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし、復帰なし"}},
        // Within one minute the recording order decides: clocking out, then
        // straight back in, is two shifts ...
        PairCase{"equal_minutes_out_then_in",
                 {"02/15 08:00 出勤", "02/15 17:00 退勤", "02/15 17:00 出勤", "02/15 22:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足",
                  "2003/02/15 17:00-22:00 外出0/0:00 勤務5:00"}},
        // ... while the same stamps recorded the other way round are not.
        PairCase{"equal_minutes_in_then_out",
                 {"02/15 08:00 出勤", "02/15 17:00 出勤", "02/15 17:00 退勤", "02/15 22:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/15 17:00-17:00 外出0/0:00 勤務0:00",
                  "2003/02/15 -22:00 外出0/0:00 勤務なし 出勤なし"}}),
    [](const ::testing::TestParamInfo<PairCase>& row) { return row.param.name; });

// Number 1's 09:00 clock-in falls inside number 0's shift, yet 0's 17:00 clock-out closes only 0's
// shift and number 1's row stays open.
TEST(PairingNumbers, OneNumbersStampsNeverCloseAnothersShift)
{
    std::vector<Event> all = events({"02/15 08:00 出勤", "02/15 17:00 退勤"});
    std::vector<Event> other = events({"02/15 09:00 出勤", "02/15 16:00 外出"});
    for (Event& e : other) {
        e.number = 1;
        all.push_back(e);
    }
    const std::vector<TimesheetRow> rows = pairShifts(all);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(described(rows[0]), "2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足");
    EXPECT_EQ(described(rows[1]), "2003/02/15 09:00- 外出0/0:00 勤務なし 退勤なし、復帰なし");
}

} // namespace
} // namespace stampora::records
