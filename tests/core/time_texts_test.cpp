#include "core/time_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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


// An administrator corrects the zone of a running kiosk: /etc/localtime is
// replaced by a link to another zone file, as timedatectl does. Naming the
// zone file in TZ would not do here, since glibc never reloads a TZ it has
// seen; the machine's own /etc/localtime must not be touched either. So a
// child process gets a private mount namespace (a user namespace too when
// not root) with a tmpfs of its own over /etc, and swaps the link there.
class ZoneChange : public ::testing::Test {
protected:
    // Runs `body` in the child; its exit status 0 passes, 77 skips, any
    // other fails, and what it printed is the reason.
    template <class Body>
    void inPrivateEtc(Body body)
    {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            ::dup2(pipeFds[1], STDOUT_FILENO);
            std::string why;
            int status = privateEtc(why) ? body() : 77;
            if (status == 77 && !why.empty())
                std::printf("%s", why.c_str());
            std::fflush(stdout);
            std::_Exit(status);
        }
        ::close(pipeFds[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << said;
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << said;
        EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    }

    static bool writeFile(const char* path, const std::string& text)
    {
        std::ofstream out(path);
        return static_cast<bool>(out << text);
    }

    static bool privateEtc(std::string& why)
    {
        if (!std::filesystem::exists("/usr/share/zoneinfo/Asia/Tokyo")) {
            why = "no zone files (/usr/share/zoneinfo; the tzdata package)";
            return false;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                why = std::string("no private mount namespace here: ") + std::strerror(errno);
                return false;
            }
            writeFile("/proc/self/setgroups", "deny");
            if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
                || !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
                why = "cannot map the user into a user namespace";
                return false;
            }
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("stampora-test", "/etc", "tmpfs", 0, "size=64k") != 0) {
            why = std::string("cannot mount a private /etc: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Points /etc/localtime at another zone the way timedatectl does: a new
    // link renamed over the old one.
    static bool setZone(const char* zone)
    {
        const std::string target = std::string("/usr/share/zoneinfo/") + zone;
        ::unlink("/etc/.localtime.new");
        return ::symlink(target.c_str(), "/etc/.localtime.new") == 0
            && ::rename("/etc/.localtime.new", "/etc/localtime") == 0;
    }
};

TEST_F(ZoneChange, TheNextReadingIsInTheNewZone)
{
    inPrivateEtc([] {
        ::unsetenv("TZ");
        struct Step {
            const char* zone;
            int offsetMinutes;     // from UTC, all year round
            const char* stampTime; // of 2003-02-14 23:59:00 UTC
        };
        const Step steps[] = {{"Etc/UTC", 0, "2003/02/14 23:59"},
                              {"Asia/Tokyo", 9 * 60, "2003/02/15 08:59"},
                              {"Asia/Kolkata", 5 * 60 + 30, "2003/02/15 05:29"},
                              {"Asia/Tokyo", 9 * 60, "2003/02/15 08:59"}};
        // The stamp text of `t` shifted by a fixed offset, with no zone file.
        const auto shifted = [](std::time_t t, int offsetMinutes) {
            const std::time_t local = t + offsetMinutes * 60;
            std::tm tm{};
            ::gmtime_r(&local, &tm);
            char text[64];
            std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
            return std::string(text);
        };
        int failures = 0;
        for (const Step& step : steps) {
            if (!setZone(step.zone)) {
                std::printf("cannot point /etc/localtime at %s: %s\n", step.zone,
                            std::strerror(errno));
                return 1;
            }
            const std::string got = formatStampTime(localDateTime(1045267140));
            if (got != step.stampTime) {
                std::printf("after the zone became %s: %s, expected %s\n", step.zone,
                            got.c_str(), step.stampTime);
                ++failures;
            }
            // The live clock follows at once too.
            const std::time_t before = std::time(nullptr);
            const std::string shown = formatStampTime(Clock{}.now());
            const std::time_t after = std::time(nullptr);
            if (shown != shifted(before, step.offsetMinutes)
                && shown != shifted(after, step.offsetMinutes)) {
                std::printf("Clock::now after the zone became %s: %s, expected %s\n",
                            step.zone, shown.c_str(),
                            shifted(before, step.offsetMinutes).c_str());
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    });
}

// Reading a stamp time inverts writing it: every minute stepped through a
// century of the calendar, weekday included.
TEST_F(LocalTime, ParseStampTimeInvertsFormat)
{
    for (std::time_t seconds = 631152000; seconds < 4102444800; seconds += 7 * 3600 + 13 * 60) {
        const LocalDateTime t = localDateTime(seconds - seconds % 60);
        const std::optional<LocalDateTime> back = parseStampTime(formatStampTime(t));
        ASSERT_TRUE(back) << formatStampTime(t);
        EXPECT_EQ(formatClock(*back).date, formatClock(t).date);
        EXPECT_EQ(formatStampTime(*back), formatStampTime(t));
        EXPECT_EQ(back->weekday, t.weekday);
    }
}

TEST(ParseStampTime, GregorianLeapDaysOnly)
{
    EXPECT_TRUE(parseStampTime("2000/02/29 00:00"));
    EXPECT_TRUE(parseStampTime("2024/02/29 12:00"));
    EXPECT_FALSE(parseStampTime("1900/02/29 12:00"));
    EXPECT_FALSE(parseStampTime("2023/02/29 12:00"));
    EXPECT_FALSE(parseStampTime("2023/04/31 12:00"));
    EXPECT_FALSE(parseStampTime("2023/00/10 12:00"));
    EXPECT_FALSE(parseStampTime("2023/01/00 12:00"));
}

} // namespace
} // namespace stampora
