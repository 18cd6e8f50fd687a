/*
 * Makes the limit cells whose blanks are not a single kind chosen by template. Each of them is a
 * Text blank when the month has no figures.
 */
#include "records/sheets/columns/limit_cells.h"

namespace stampora::records {

void limitAverageCell(const Limits& limits, Cell& cell)
{
    // No figures gives a Text blank, while figures without an average give a Duration blank.
    if (!limits)
        cell.clear(CellKind::Text);
    else if (limits->average)
        cell.set(CellKind::Duration, *limits->average);
    else
        cell.clear(CellKind::Duration);
}

void monthsOver45Cell(const Limits& limits, Cell& cell)
{
    if (limits)
        cell.set(CellKind::Count, limits->monthsOver45);
    else
        cell.clear(CellKind::Text);
}

void limitCrossedCell(const Limits& limits, Cell& cell)
{
    if (limits)
        cell.setText(CellKind::Text, limitText(limits->crossed));
    else
        cell.clear(CellKind::Text);
}

} // namespace stampora::records
