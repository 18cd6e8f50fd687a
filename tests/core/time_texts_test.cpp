#include "time_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace stampora {
namespace {

struct FormatCase {
    std::string name;
    LocalDateTime time;
    std::string date;
    std::string hoursMinutes;
    std::string seconds;
    std::string stampTime;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, GivesTheClockAndStampTexts)
{
    const FormatCase& c = GetParam();
    const ClockTexts texts = formatClock(c.time);
    EXPECT_EQ(texts.date, c.date);
    EXPECT_EQ(texts.hoursMinutes, c.hoursMinutes);
    EXPECT_EQ(texts.seconds, c.seconds);
    EXPECT_EQ(formatStampTime(c.time), c.stampTime);
    EXPECT_EQ(formatStampTime(c.time).size(), 16u);
}

// Month and minute differ in every row, so a month printed for the minute
// (or the reverse) cannot pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatTest,
    ::testing::Values(
        FormatCase{"worked_example", {2003, 2, 15, 22, 7, 44, 6},
                   "2003/02/15 (土)", "22:07", "44", "2003/02/15 22:07"},
        FormatCase{"zero_padding", {2003, 2, 5, 8, 4, 9, 3},
                   "2003/02/05 (水)", "08:04", "09", "2003/02/05 08:04"},
        FormatCase{"midnight", {2003, 2, 16, 0, 0, 0, 0},
                   "2003/02/16 (日)", "00:00", "00", "2003/02/16 00:00"},
        FormatCase{"last_second_of_day", {2003, 2, 15, 23, 59, 59, 6},
                   "2003/02/15 (土)", "23:59", "59", "2003/02/15 23:59"},
        FormatCase{"minute_after_hour_month_between_slashes", {2026, 11, 30, 9, 37, 1, 1},
                   "2026/11/30 (月)", "09:37", "01", "2026/11/30 09:37"},
        FormatCase{"year_end", {1999, 12, 31, 12, 1, 30, 5},
                   "1999/12/31 (金)", "12:01", "30", "1999/12/31 12:01"}),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return row.param.name; });

TEST(Weekday, EachDayHasItsCharacter)
{
    const std::vector<std::string> characters{"日", "月", "火", "水", "木", "金", "土"};
    for (int weekday = 0; weekday < 7; ++weekday) {
        // 2003-02-16 was a Sunday.
        const LocalDateTime t{2003, 2, 16 + weekday, 12, 0, 0, weekday};
        EXPECT_EQ(formatClock(t).date.substr(11),
                  "(" + characters[static_cast<std::size_t>(weekday)] + ")")
            << "weekday " << weekday;
    }
}

// The conversion from the system clock, under a fixed time zone that needs
// no zone database.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        hadTz_ = std::getenv("TZ") != nullptr;
        ::setenv("TZ", "JST-9", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (hadTz_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(LocalTime, SaturdayFifteenthOfFebruary2003)
{
    // 2003-02-14 23:59:00 UTC is 08:59 on the 15th in Japan.
    const LocalDateTime t = localDateTime(1045267140);
    EXPECT_EQ(formatClock(t).date, "2003/02/15 (土)");
    EXPECT_EQ(formatStampTime(t), "2003/02/15 08:59");
    EXPECT_EQ(t.second, 0);
}

TEST_F(LocalTime, LastSecondIsFollowedByMidnightOfTheNextDay)
{
    const LocalDateTime before = localDateTime(1045321199); // 23:59:59 local
    const LocalDateTime after = localDateTime(1045321200);
    EXPECT_EQ(formatClock(before).date, "2003/02/15 (土)");
    EXPECT_EQ(formatClock(before).hoursMinutes + ":" + formatClock(before).seconds, "23:59:59");
    EXPECT_EQ(formatClock(after).date, "2003/02/16 (日)");
    EXPECT_EQ(formatClock(after).hoursMinutes + ":" + formatClock(after).seconds, "00:00:00");
}

TEST_F(LocalTime, ClockReadsTheSystemClock)
{
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = Clock{}.now();
    const std::time_t after = std::time(nullptr);
    const std::string text = formatStampTime(now);
    // The minute may turn between the reads: either side is right.
    EXPECT_TRUE(text == formatStampTime(localDateTime(before))
                || text == formatStampTime(localDateTime(after)))
        << text;
}

} // namespace
} // namespace stampora
