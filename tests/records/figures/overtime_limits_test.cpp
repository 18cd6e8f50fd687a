/*
 * Tests MonthlyLimits. It collects each employee's monthly overtime and holiday minutes with add,
 * and for one month under an AgreementSettings, at reports the limits crossed, an average, the
 * agreement year's total so far, the months over 45 hours and a near flag. A case table feeds one
 * employee's months in and reads one month back. Two further tests cover months outside the
 * covered span and additions made out of order.
 */
#include "records/figures/overtime_limits.h"

#include "records/base/calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Turns hours and minutes into minutes, for example h(45, 1) is 2701.
constexpr std::int64_t h(std::int64_t hours, std::int64_t minutes = 0) { return hours * 60 + minutes; }

struct Month {
    int year;
    int month;
    std::int64_t overtime;
    std::int64_t holiday = 0;
};

struct LimitCase {
    std::string name;
    std::vector<Month> months;       // one employee's, from the records' first month
    AgreementSettings agreement;
    int askedYear;
    int askedMonth;
    std::string crossed;             // limitText
    std::optional<std::int64_t> average;
    std::int64_t yearToDate;
    int monthsOver45;
    bool near = false;
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, OfTheMonthAskedFor)
{
    const LimitCase& c = GetParam();
    MonthlyLimits limits;
    for (const Month& m : c.months)
        limits.add(7, monthIndex(m.year, m.month), m.overtime, m.holiday);
    const std::optional<LimitFigures> got =
        limits.at(7, monthIndex(c.askedYear, c.askedMonth), c.agreement);
    ASSERT_TRUE(got);
    EXPECT_EQ(limitText(got->crossed), c.crossed);
    EXPECT_EQ(got->average, c.average);
    EXPECT_EQ(got->yearToDate, c.yearToDate);
    EXPECT_EQ(got->monthsOver45, c.monthsOver45);
    EXPECT_EQ(got->near, c.near);
    // Checked for every case: the combined figure is the plain sum of overtime and holiday.
    EXPECT_EQ(got->overtimeAndHoliday, got->overtime + got->holiday);
}

// Gives count consecutive months with the same figures; going through monthIndex and back lets a
// run cross the year, so 13 months from 2026/04 ends at 2027/04.
std::vector<Month> everyMonthFrom(int year, int month, int count, std::int64_t overtime,
                                  std::int64_t holiday = 0)
{
    std::vector<Month> months;
    for (int i = 0; i < count; ++i) {
        const std::int64_t index = monthIndex(year, month) + i;
        months.push_back({yearOfIndex(index), monthOfIndex(index), overtime, holiday});
    }
    return months;
}

const AgreementSettings plain{};
// In the cases below, special starts in April too, but it replaces the monthly 45h line with 720h
// a year and a seventh month over 45h, and it is not near at 36h.
const AgreementSettings special{4, true};
// fromJanuary restarts the year-to-date total in January, so 2027/01 shows 41h alone.
const AgreementSettings fromJanuary{1, false};

// Eight months of 41h make 328h and a ninth makes 369h, past 360h. In the 80h case 81+78+82 = 241h
// over three months averages 80:20, while no two months average above 80h. Holiday minutes count
// toward the 100h line and the average but not toward the year total: May's 30h + 70h reaches
// 100h, (20+100)/2 = 60h, and the year total is 20+30 = 50h.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    ::testing::Values(
        LimitCase{"exactly_45h_is_within", {{2026, 4, h(45)}}, plain, 2026, 4, "", std::nullopt, h(45), 0, true},
        LimitCase{"45h_1min_crosses", {{2026, 4, h(45, 1)}}, plain, 2026, 4, "月45時間超", std::nullopt,
                  h(45, 1), 1},
        LimitCase{"near_from_36h_without_a_special_clause", {{2026, 4, h(36)}}, plain, 2026, 4, "",
                  std::nullopt, h(36), 0, true},
        LimitCase{"not_near_at_35h59", {{2026, 4, h(35, 59)}}, plain, 2026, 4, "", std::nullopt,
                  h(35, 59), 0, false},
        LimitCase{"36h_not_near_with_a_special_clause", {{2026, 4, h(36)}}, special, 2026, 4, "",
                  std::nullopt, h(36), 0, false},
        LimitCase{"360h_not_crossed_in_the_eighth_month", everyMonthFrom(2026, 4, 8, h(41)), plain, 2026,
                  11, "", h(41), h(328), 0, true},
        LimitCase{"360h_crossed_in_the_ninth_month", everyMonthFrom(2026, 4, 9, h(41)), plain, 2026, 12,
                  "年360時間超", h(41), h(369), 0, true},
        LimitCase{"the_agreement_year_starts_again_in_april", everyMonthFrom(2026, 4, 13, h(41)), plain,
                  2027, 4, "", h(41), h(41), 0, true},
        LimitCase{"an_agreement_year_from_january", everyMonthFrom(2026, 4, 10, h(41)), fromJanuary, 2027,
                  1, "", h(41), h(41), 0, true},
        LimitCase{"99h59_is_below_100h", {{2026, 4, h(30)}, {2026, 5, h(30), h(69, 59)}}, special, 2026, 5,
                  "", h(65), h(60), 0, true},
        LimitCase{"100h_reaches_the_line", {{2026, 4, h(20)}, {2026, 5, h(30), h(70)}}, special, 2026, 5,
                  "月100時間以上", h(60), h(50), 0, false},
        LimitCase{"holiday_work_counts_in_100h_not_in_45h",
                  {{2026, 4, h(40), h(60)}}, plain, 2026, 4, "月100時間以上", std::nullopt, h(40), 0, true},
        LimitCase{"an_80h_average_over_three_months_no_two_show",
                  {{2026, 4, h(81)}, {2026, 5, h(78)}, {2026, 6, h(82)}}, special, 2026, 6,
                  "平均80時間超", h(80, 20), h(241), 3, true},
        LimitCase{"exactly_80h_on_average_is_within",
                  {{2026, 4, h(70)}, {2026, 5, h(90)}}, special, 2026, 5, "", h(80), h(160), 2, true},
        LimitCase{"no_average_in_the_records_first_month", {{2026, 4, h(30), h(65)}}, special, 2026, 4, "",
                  std::nullopt, h(30), 0, true},
        // The month before the records' first is unknown, not zero; a month
        // the records cover without work is zero.
        LimitCase{"the_average_never_reaches_before_the_records", {{2026, 4, h(90)}}, special, 2026, 4, "",
                  std::nullopt, h(90), 1, true},
        LimitCase{"a_covered_month_without_work_counts_as_zero", {{2026, 3, 0}, {2026, 4, h(90)}}, special,
                  2026, 4, "", h(45), h(90), 1, true},
        LimitCase{"the_seventh_month_beyond_45h_with_a_special_clause", everyMonthFrom(2026, 4, 7, h(50)),
                  special, 2026, 10, "45時間超7回目", h(50), h(350), 7, false},
        LimitCase{"the_sixth_month_beyond_45h_is_allowed", everyMonthFrom(2026, 4, 6, h(50)), special,
                  2026, 9, "", h(50), h(300), 6, false},
        LimitCase{"720h_with_a_special_clause", everyMonthFrom(2026, 4, 12, h(61)), special, 2027, 3,
                  "年720時間超、45時間超7回目", h(61), h(732), 12, false},
        LimitCase{"every_month_beyond_45h_without_a_special_clause", everyMonthFrom(2026, 4, 7, h(50)),
                  plain, 2026, 10, "月45時間超", h(50), h(350), 7, false}),
    [](const ::testing::TestParamInfo<LimitCase>& row) { return row.param.name; });

// cover stretches the known span to 2026/08 without adding minutes, and finish runs before at.
// Months before the first added one or after the last covered one give no figures. A number never
// added gets zeros inside the span, with an average of 0 rather than none.
TEST(Limits, OutsideTheRecordsMonthsIsUnknown)
{
    MonthlyLimits limits;
    limits.add(1, monthIndex(2026, 5), h(10), 0);
    limits.cover(monthIndex(2026, 8));
    limits.finish();
    EXPECT_FALSE(limits.at(1, monthIndex(2026, 4), plain));
    EXPECT_FALSE(limits.at(1, monthIndex(2026, 9), plain));
    const std::optional<LimitFigures> quiet = limits.at(2, monthIndex(2026, 8), plain);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->overtimeAndHoliday, 0);
    EXPECT_EQ(quiet->average, 0);
}

// Adds for the same number and month are summed (20h + 30h = 50h), whatever order they and another
// number's add arrive in.
TEST(Limits, AddedOutOfOrderSumsTheSame)
{
    MonthlyLimits inOrder;
    MonthlyLimits outOfOrder;
    inOrder.add(1, 100, h(20), 0);
    inOrder.add(1, 100, h(30), h(1));
    inOrder.add(2, 99, h(5), 0);
    outOfOrder.add(2, 99, h(5), 0);
    outOfOrder.add(1, 100, h(30), h(1));
    outOfOrder.add(1, 100, h(20), 0);
    inOrder.finish();
    outOfOrder.finish();
    const auto a = inOrder.at(1, 100, plain);
    const auto b = outOfOrder.at(1, 100, plain);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->overtime, h(50));
    EXPECT_EQ(b->overtime, h(50));
    EXPECT_EQ(b->holiday, h(1));
}

} // namespace
} // namespace stampora::records
