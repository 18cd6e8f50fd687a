/*
 * Tests breakTooShort on both sides of each line: more than 360 minutes worked needs a 45-minute
 * break, and more than 480 needs 60.
 */
#include "records/figures/shift_work.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace stampora::records {
namespace {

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

// Exactly 360 or 480 minutes falls under the lower rule; 361 is the first minute that needs 45,
// and 481 the first that needs 60.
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

} // namespace
} // namespace stampora::records
