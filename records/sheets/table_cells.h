#pragma once

// A column table's rows on a workbook's sheet: each cell written as its
// kind asks (numbers and moments as numbers of their format, words as
// text), and the columns' widths measured from the same cells' texts.
#include "records/sheets/columns/column.h"
#include "records/sheets/xlsx_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace stampora::records {

// One cell; a blank one ruled in its kind's format.
void writeCell(XlsxSheet& out, lxw_row_t r, lxw_col_t c, const Cell& cell, const CellFormats& cells);

// The cells of `row` from column `first` on.
template <class Row>
void writeRowCells(XlsxSheet& out, lxw_row_t r, Columns<Row> columns, const Row& row,
                   const CellFormats& cells, Cell& scratch, lxw_col_t first = 0)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].make(row, scratch);
        writeCell(out, r, static_cast<lxw_col_t>(first + c), scratch, cells);
    }
}

// The columns as wide as their titles, or their least width.
template <class Row>
std::vector<double> titleWidths(Columns<Row> columns)
{
    std::vector<double> widths;
    for (const Column<Row>& column : columns)
        widths.push_back(std::max(column.width, displayWidth(column.title)));
    return widths;
}

// Widens `widths` to the texts of `row`.
template <class Row>
void widenTo(std::vector<double>& widths, Columns<Row> columns, const Row& row, Cell& scratch,
             std::string& text)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].make(row, scratch);
        text.clear();
        appendCellText(text, scratch);
        widths[c] = std::max(widths[c], displayWidth(text));
    }
}

// The period and the settings above a table, their words from column
// `valueColumn`.
void writePeriodBlock(XlsxSheet& out, lxw_row_t r, lxw_col_t valueColumn, const std::string& period,
                      const std::string& settings);

} // namespace stampora::records
