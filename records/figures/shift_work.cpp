/*
 * Splits a closed shift's wall-clock minutes into late-night work and work on the clock-in's
 * calendar day, and tests its breaks against the length of work. splitWork measures the whole
 * shift first and then takes away each break measured the same way, so breaks must lie inside the
 * shift and must not overlap.
 */
#include "records/figures/shift_work.h"

#include "records/base/calendar.h"

#include <algorithm>

namespace stampora::records {
namespace {

constexpr std::int64_t lateNightEnd = 5 * 60;     // 05:00
constexpr std::int64_t lateNightStart = 22 * 60;  // 22:00

std::int64_t overlap(std::int64_t from, std::int64_t to, std::int64_t windowFrom,
                     std::int64_t windowTo)
{
    return std::max<std::int64_t>(0, std::min(to, windowTo) - std::max(from, windowFrom));
}

// Minutes of [from, to) within 22:00 to 05:00 of any day.
std::int64_t lateNightMinutes(std::int64_t from, std::int64_t to)
{
    std::int64_t minutes = 0;
    // Walks each day from the one dayOf gives for from until that day's midnight reaches to,
    // adding both night windows; 23:00 to 06:00 the next day gives 60 + 300 = 360.
    for (std::int64_t day = dayOf(from); day * minutesPerDay < to; ++day) {
        const std::int64_t midnight = day * minutesPerDay;
        minutes += overlap(from, to, midnight, midnight + lateNightEnd);
        minutes += overlap(from, to, midnight + lateNightStart, midnight + minutesPerDay);
    }
    return minutes;
}

} // namespace

WorkSplit splitWork(std::int64_t clockIn, std::int64_t clockOut,
                    std::span<const std::pair<std::int64_t, std::int64_t>> breaks)
{
    // firstMidnight ends the clock-in's day. Example: in at 20:00, out at 02:00, one break 23:30
    // to 00:30: late night 240 − 60 = 180, first day 240 − 30 = 210.
    const std::int64_t firstMidnight = (dayOf(clockIn) + 1) * minutesPerDay;
    WorkSplit split;
    split.lateNight = lateNightMinutes(clockIn, clockOut);
    split.onFirstDay = overlap(clockIn, clockOut, clockIn, firstMidnight);
    for (const auto& [out, back] : breaks) {
        split.lateNight -= lateNightMinutes(out, back);
        split.onFirstDay -= overlap(out, back, clockIn, firstMidnight);
    }
    return split;
}

bool breakTooShort(std::int64_t worked, std::int64_t breakMinutes)
{
    // Both limits are strict: 360 minutes with no break is not flagged, while 361 minutes with 44
    // is.
    return (worked > 6 * 60 && breakMinutes < 45) || (worked > 8 * 60 && breakMinutes < 60);
}

} // namespace stampora::records
