/*
 * Writes corrections to the workbook in two places. One is the 修正履歴 sheet, with one row per
 * correction in the timesheet's range. The other is the block under an attendance book, which
 * places each text under its day column. Widths are measured from the same cells before any row is
 * written, because the sheet is set up first.
 */
#include "records/sheets/corrections_sheet.h"

#include "records/sheets/correction_texts.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/table_cells.h"

#include <algorithm>

namespace stampora::records {

void writeCorrectionSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                          const std::string& period, Columns<Correction> columns)
{
    const std::vector<const SheetCorrection*> shown = correctionsWithin(sheet, sheet.range);
    // Widths start from the titles and grow to each cell's text, reusing one Cell and one string
    // for every correction.
    std::vector<double> widths = titleWidths(columns);
    Cell cell;
    std::string text;
    for (const SheetCorrection* each : shown)
        widenTo(widths, columns, each->correction, cell, text);

    constexpr double filteredPadding = 3;
    XlsxSheet out(book, std::string(correctionSheetName), formats);
    out.freezeRows(1);
    // The filter covers the title row and at least one row below it, so an empty list still gets a
    // filter over its single line of text.
    out.filter(0, static_cast<lxw_row_t>(std::max<std::size_t>(shown.size(), 1)),
               static_cast<lxw_col_t>(columns.size() - 1));
    out.widths(widths, filteredPadding);
    out.printSetup(true, 0, 0, pageHeader("勤務表 修正履歴", period, ""));
    out.header(0, columnTitles(columns));
    if (shown.empty())
        out.text(1, 0, std::string(noCorrectionsText));
    // Rows start under the title row. With no corrections this loop writes nothing and the line
    // above stays.
    lxw_row_t r = 1;
    for (const SheetCorrection* each : shown)
        writeRowCells(out, r++, columns, each->correction, formats.cells, cell);
}

lxw_row_t bookCorrectionRows(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book)
{
    if (!book.showsCorrections)
        return r;
    const XlsxFormats& formats = out.formats();
    out.text(r, 0, "打刻修正", formats.label);
    ++r;
    if (book.corrections.empty()) {
        out.text(r, 0, std::string(noCorrectionsText));
        return r + 1;
    }
    // correctionPlaces, correctionTitles and each correction's texts are read in step by k, so all
    // of them need the same length.
    const std::vector<std::size_t>& at = book.correctionPlaces;
    for (std::size_t k = 0; k < at.size(); ++k)
        out.text(r, static_cast<lxw_col_t>(at[k]), std::string(book.correctionTitles[k]), formats.header);
    ++r;
    for (const BookCorrection& each : book.corrections) {
        for (std::size_t k = 0; k < at.size(); ++k)
            out.text(r, static_cast<lxw_col_t>(at[k]), each.texts[k]);
        ++r;
    }
    return r;
}

} // namespace stampora::records
