/*
 * Writes column-table cells onto a sheet by their kind: a blank cell gets only the format its kind
 * would carry, the three word kinds become text cells in the text, plain or centred format, counts
 * become numbers, and durations and the four moment kinds go through the sheet's duration and
 * moment writers. It also writes the two labelled rows of period and settings that head a table.
 */
#include "records/sheets/table_cells.h"

namespace stampora::records {
namespace {

// Time and DateTime blanks share the time format, and Text and Count blanks share the plain one;
// the return after the switch covers a value outside the enumerators.
lxw_format* blankFormat(CellKind kind, const CellFormats& cells)
{
    switch (kind) {
    case CellKind::Code: return cells.text;
    case CellKind::Centred: return cells.centred;
    case CellKind::Duration: return cells.duration;
    case CellKind::Date: return cells.date;
    case CellKind::Time:
    case CellKind::DateTime: return cells.time;
    case CellKind::Month: return cells.month;
    case CellKind::Text:
    case CellKind::Count: return cells.plain;
    }
    return cells.plain;
}

// Called only for the four moment kinds, so the default stands for Month alone.
MomentShown shownAs(CellKind kind)
{
    switch (kind) {
    case CellKind::Date: return MomentShown::Date;
    case CellKind::Time: return MomentShown::Time;
    case CellKind::DateTime: return MomentShown::DateTime;
    default: return MomentShown::Month;
    }
}

} // namespace

void writeCell(XlsxSheet& out, lxw_row_t r, lxw_col_t c, const Cell& cell, const CellFormats& cells)
{
    // Blank is tested before kind, so a blank cell's text and value are never read.
    if (cell.blank) {
        out.blank(r, c, blankFormat(cell.kind, cells));
        return;
    }
    switch (cell.kind) {
    case CellKind::Code: out.text(r, c, cell.text, cells.text); return;
    case CellKind::Text: out.text(r, c, cell.text, cells.plain); return;
    case CellKind::Centred: out.text(r, c, cell.text, cells.centred); return;
    // A count's integer value is written as a double.
    case CellKind::Count: out.number(r, c, static_cast<double>(cell.value), cells); return;
    case CellKind::Duration: out.duration(r, c, cell.value, cells); return;
    case CellKind::Date:
    case CellKind::Time:
    case CellKind::DateTime:
    case CellKind::Month: out.moment(r, c, cell.value, shownAs(cell.kind), cells); return;
    }
}

// Takes rows r and r+1: labels in column 0, words in `valueColumn`; at r = 0 they fill rows 0 and
// 1.
void writePeriodBlock(XlsxSheet& out, lxw_row_t r, lxw_col_t valueColumn, const std::string& period,
                      const std::string& settings)
{
    out.text(r, 0, "期間", out.formats().label);
    out.text(r, valueColumn, period);
    out.text(r + 1, 0, "設定", out.formats().label);
    out.text(r + 1, valueColumn, settings);
}

} // namespace stampora::records
