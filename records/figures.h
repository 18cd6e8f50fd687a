#pragma once

// The hours the wage ledger must show beside the hours worked, each paid at
// its own premium: late-night work (22:00 to 05:00), work on the legal day
// off, and statutory overtime beyond 8 hours a day and the weekly hours,
// with the part of a month's overtime beyond 60 hours. All on the stamps'
// own wall-clock minutes.
#include "records/calendar.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace stampora::records {

struct TimesheetRow;

inline constexpr int dailyHours = 8;
inline constexpr int overtimeOver60Hours = 60;

struct FigureSettings {
    std::optional<int> legalHoliday = 0; // its weekday; none: no legal day off
    int weekStart = 0;                   // the weekday weeks start on
    int weeklyHours = 40;                // 40, or 44 where the law allows it

    bool operator==(const FigureSettings&) const = default;
};

// Weekly hours the law knows: 40, and 44 for the small workplaces allowed it.
bool validWeeklyHours(int hours);

// What a closed shift's work needs no settings for, worked out from the
// shift [clockIn, clockOut) and its breaks (each [went out, came back),
// in time order, inside the shift).
struct WorkSplit {
    std::int64_t lateNight = 0;  // minutes of work within 22:00 to 05:00
    std::int64_t onFirstDay = 0; // minutes of work on the calendar day of the clock-in
};
WorkSplit splitWork(std::int64_t clockIn, std::int64_t clockOut,
                    std::span<const std::pair<std::int64_t, std::int64_t>> breaks);

// Whether a closed shift had less break than the law asks for its length:
// more than 6 h of work with less than 45 min, or more than 8 h with less
// than 60 min.
bool breakTooShort(std::int64_t worked, std::int64_t breakMinutes);

// Fills in each closed shift's 休日, 時間外 and 60時間超 (see TimesheetRow).
// `rows` must be every row of the folders, ordered by sortRows, before any
// are left out by date: a week or a month counts its other days.
void computeFigures(std::span<TimesheetRow> rows, const FigureSettings& settings);

} // namespace stampora::records
