#pragma once

// Each number's months added up, as 集計 and the attendance books show them.
#include "records/base/calendar.h"
#include "records/figures/overtime_limits.h"
#include "records/figures/shift_pairing.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace stampora::records {

// One number's month.
struct MonthTotal {
    std::uint32_t number = 0;
    int year = 0;
    int month = 0;
    int daysWorked = 0;          // dates with at least one shift
    std::int64_t worked = 0;     // minutes, the rows' worked time added up
    std::int64_t overtime = 0;   // minutes, and so on: the rows' figures added up
    std::int64_t overtimeOver60 = 0;
    std::int64_t holiday = 0;
    std::int64_t lateNight = 0;
    int flaggedRows = 0;
    int correctionRows = 0;      // of them, rows that need a correction (needsCorrection)
    // The month's 36協定 figures, from all the records; none for a month
    // the records do not cover.
    std::optional<LimitFigures> limits;
};

// Per number and pay month, in the order of `rows` (sorted by sortRows).
std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows,
                                    int closingDay = monthEndClosing);

// The number's month totals, in order.
std::vector<MonthTotal> totalsOf(const std::vector<MonthTotal>& totals, std::uint32_t number);

} // namespace stampora::records
