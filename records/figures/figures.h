#pragma once

// The hours the wage ledger must show beside the hours worked, each paid at
// its own premium: work on the legal day off, and statutory overtime beyond
// 8 hours a day and the weekly hours, with the part of a pay month's
// overtime beyond 60 hours. The late-night work is the pairing's
// (shift_work.h).
#include "records/base/calendar.h"
#include "records/figures/overtime_limits.h"
#include "records/figures/shift_pairing.h"

#include <cstdint>
#include <optional>
#include <span>

namespace stampora::records {

inline constexpr int dailyHours = 8;
inline constexpr int overtimeOver60Hours = 60;

struct FigureSettings {
    std::optional<int> legalHoliday = 0; // its weekday; none: no legal day off
    int weekStart = 0;                   // the weekday weeks start on
    int weeklyHours = 40;                // 40, or 44 where the law allows it
    int closingDay = monthEndClosing;    // the day pay months close on
    AgreementSettings agreement{};       // the limits watched per pay month

    bool operator==(const FigureSettings&) const = default;
};

// Weekly hours the law knows: 40, and 44 for the small workplaces allowed it.
bool validWeeklyHours(int hours);

// Whether `day` (days since 1970-01-01) is the legal day off.
bool isLegalDayOff(std::int64_t day, const FigureSettings& settings);

// Fills in each closed shift's 休日, 時間外 and 60時間超 (see TimesheetRow).
// `rows` must be every row of the folders, ordered by sortRows, before any
// are left out by date: a week or a month counts its other days.
void computeFigures(std::span<TimesheetRow> rows, const FigureSettings& settings);

} // namespace stampora::records
