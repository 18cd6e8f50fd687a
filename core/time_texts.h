#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace stampora {

// A broken-down local date and time; fractions of a second are not kept.
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int weekday = 4; // 0 = Sunday .. 6 = Saturday
};

struct ClockTexts {
    std::string date;         // "2003/02/15 (土)"
    std::string hoursMinutes; // "22:07"
    std::string seconds;      // "44"
};

ClockTexts formatClock(const LocalDateTime& t);

// "2003/02/15 22:07": always 16 characters for years 1000..9999.
std::string formatStampTime(const LocalDateTime& t);

// The inverse of formatStampTime: the date and time of a "YYYY/MM/DD HH:MM"
// text, with second 0 and its weekday; nothing unless the text is exactly
// that pattern and names a real date of the Gregorian calendar.
std::optional<LocalDateTime> parseStampTime(std::string_view text);

// The local date and time of `seconds` since the epoch, by the machine's
// time-zone rules as they are now: a zone changed while the program runs
// counts from the next call.
LocalDateTime localDateTime(std::time_t seconds);

// The system clock in the machine's local time. Virtual so that tests and the
// window can substitute a fixed or stepping clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const;
};

} // namespace stampora
