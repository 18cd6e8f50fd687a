#pragma once

// The oracles' own calendar, from std::chrono's days and weekdays: what the
// records library's dates, weeks, months and date texts are checked
// against, so none of its arithmetic is taken on trust.
#include "core/time_texts.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace stampora::fuzz {

// Days and minutes counted from 1970-01-01 00:00.
std::int64_t dayOfMinute(std::int64_t minute);
std::int64_t minuteOfTime(const LocalDateTime& t);

// 0 Sunday .. 6 Saturday, and "日" .. "土".
int weekdayOfDay(std::int64_t day);
std::string_view weekdayKanji(int weekday);

// The first day of the week `day` lies in, weeks starting on `weekStart`.
std::int64_t weekOfDay(std::int64_t day, int weekStart);

struct YearMonth {
    int year = 0;
    int month = 0; // 1..12
    auto operator<=>(const YearMonth&) const = default;
};
YearMonth yearMonthOfDay(std::int64_t day);
// The pay month a day falls in, closing on `closingDay` (1 to 28; 0: the
// month's last day): a day past the closing day belongs to the next month.
YearMonth payMonthOfDay(std::int64_t day, int closingDay);

// "2003/02/15" for a date of the years 0 to 9999, which records can hold.
std::string slashedDate(std::int64_t day);

} // namespace stampora::fuzz
