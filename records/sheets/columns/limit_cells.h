#pragma once

// The cells of a month's 36協定 figures, which 集計 shows beside its totals
// and the 36協定 sheet beside each month of the agreement year: all blank
// for a month the records do not cover.
#include "records/figures/overtime_limits.h"
#include "records/sheets/columns/column.h"

#include <optional>

namespace stampora::records {

using Limits = std::optional<LimitFigures>;

// A duration of the month's figures; without them, a blank of `Blank`.
template <std::int64_t LimitFigures::*Field, CellKind Blank = CellKind::Text>
void limitDurationCell(const Limits& limits, Cell& cell)
{
    if (limits)
        cell.set(CellKind::Duration, (*limits).*Field);
    else
        cell.clear(Blank);
}

// The average of the two to six months before; blank when it cannot be taken.
void limitAverageCell(const Limits& limits, Cell& cell);
// How many months passed 45 hours in the agreement year.
void monthsOver45Cell(const Limits& limits, Cell& cell);
// The lines the month crosses, in words.
void limitCrossedCell(const Limits& limits, Cell& cell);

// The title of the column of the lines crossed, which the window marks.
inline constexpr std::string_view limitTitle = "上限";

} // namespace stampora::records
