/*
 * Formats and checks the 修正日時 text, a local time with seconds and its UTC offset such as
 * "2026-12-13T10:15:30+09:00". correctionTimeText builds it from epoch seconds.
 * isCorrectionTimeText accepts only that exact 25-character shape, and reads its date and minute
 * through parseStampTime.
 */
#include "records/corrections/correction_time.h"

#include "core/time_texts.h"

#include <cstdio>
#include <cstdlib>

namespace stampora::records {
namespace {

// The number of the `count` digits at `at`, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    // Builds the value digit by digit, so "09" gives 9; any non-digit makes the whole read -1.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::string correctionTimeText(std::time_t seconds)
{
    std::tm t {};
    // If the local conversion fails, the UTC fields from gmtime_r are used instead.
    if (::localtime_r(&seconds, &t) == nullptr)
        ::gmtime_r(&seconds, &t);
    // tm_gmtoff is in seconds. For example, 32400 becomes 540 minutes and prints as "+09:00",
    // while -12600 becomes -210 and prints as "-03:30".
    const long offset = t.tm_gmtoff / 60;
    const long magnitude = std::labs(offset);
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec > 59 ? 59 : t.tm_sec, offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

bool isCorrectionTimeText(std::string_view text)
{
    // "2026-12-13T10:15:30+09:00"
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T'
        || text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-')
        || text[22] != ':')
        return false;
    // The date and the minute are read as a stamp's are, by the one rule.
    std::string stamp(text.substr(0, 16));
    // Rewrites "2026-12-13T10:15" as "2026/12/13 10:15", the form parseStampTime reads.
    stamp[4] = '/';
    stamp[7] = '/';
    stamp[10] = ' ';
    const int second = digitsAt(text, 17, 2);
    const int offsetHours = digitsAt(text, 20, 2);
    const int offsetMinutes = digitsAt(text, 23, 2);
    return parseStampTime(stamp) && second >= 0 && second <= 59 && offsetHours >= 0
        && offsetHours <= 23 && offsetMinutes >= 0 && offsetMinutes <= 59;
}

} // namespace stampora::records
