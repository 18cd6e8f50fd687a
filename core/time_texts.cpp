#include "core/time_texts.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace stampora {
namespace {

constexpr std::array<std::string_view, 7> weekdayCharacters{
    "日", "月", "火", "水", "木", "金", "土"};

std::string_view weekdayCharacter(int weekday)
{
    return weekdayCharacters[static_cast<std::size_t>(((weekday % 7) + 7) % 7)];
}

std::string twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string datePart(const LocalDateTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.year, t.month, t.day);
    return text;
}

} // namespace

ClockTexts formatClock(const LocalDateTime& t)
{
    ClockTexts texts;
    texts.date = datePart(t) + " (" + std::string(weekdayCharacter(t.weekday)) + ")";
    texts.hoursMinutes = twoDigits(t.hour) + ":" + twoDigits(t.minute);
    texts.seconds = twoDigits(t.second);
    return texts;
}

std::string formatStampTime(const LocalDateTime& t)
{
    return datePart(t) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

std::optional<LocalDateTime> parseStampTime(std::string_view text)
{
    if (text.size() != 16 || text[4] != '/' || text[7] != '/' || text[10] != ' '
        || text[13] != ':')
        return std::nullopt;
    bool digits = true;
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9')
                digits = false;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    LocalDateTime t;
    t.year = number(0, 4);
    t.month = number(5, 2);
    t.day = number(8, 2);
    t.hour = number(11, 2);
    t.minute = number(14, 2);
    t.second = 0;
    if (!digits || t.hour > 23 || t.minute > 59)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                              day{static_cast<unsigned>(t.day)}};
    if (!date.ok())
        return std::nullopt;
    t.weekday = static_cast<int>(weekday{sys_days{date}}.c_encoding());
    return t;
}

LocalDateTime localDateTime(std::time_t seconds)
{
    // localtime_r reads the machine's time zone only once per process; a
    // kiosk runs for months, and its zone may be corrected meanwhile. tzset
    // looks at the zone file again, and reloads it only when it has changed.
    ::tzset();
    std::tm local{};
    // It cannot fail for a time the system clock gives.
    localtime_r(&seconds, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second (tm_sec 60) is shown as 59 rather than as an impossible text.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.weekday = local.tm_wday;
    return t;
}

LocalDateTime Clock::now() const
{
    return localDateTime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

} // namespace stampora
