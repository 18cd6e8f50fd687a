#include "records/sheets/book_sheet.h"

#include "records/sheets/corrections_sheet.h"
#include "records/sheets/table_cells.h"

#include <algorithm>
#include <vector>

namespace stampora::records {
namespace {

constexpr double padding = 1.5;

std::vector<double> bookWidths(const AttendanceBook& book)
{
    const Columns<BookLine> columns = book.tables.bookDays;
    std::vector<double> widths = titleWidths(columns);
    for (const BookDay& day : book.days)
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(day.texts[c]));
    for (std::size_t k = 0; k < book.totalPlaces.size(); ++k) {
        if (book.totalPlaces[k] >= widths.size())
            continue;
        double& width = widths[book.totalPlaces[k]];
        width = std::max(width, displayWidth(book.totalTitles[k]));
        for (const BookTotal& total : book.totals)
            width = std::max(width, displayWidth(total.texts[k]));
    }
    // Room for the two seals.
    for (std::size_t c = widths.size() - sealBoxes.size(); c < widths.size(); ++c)
        widths[c] = std::max(widths[c], 12.0);
    return widths;
}

// The book's days from `r` on; returns the row after them.
lxw_row_t bookDays(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book)
{
    Cell cell;
    for (const BookDay& day : book.days) {
        const CellFormats& cells = day.dayOff ? out.formats().dayOff : out.formats().cells;
        // Rows high enough for a note by hand on the printed page.
        out.rowHeight(r, 20);
        writeRowCells(out, r, book.tables.bookDays, day.line, cells, cell);
        ++r;
    }
    return r;
}

// The 合計 from `r` on, each figure under the day column it names, the
// columns without one ruled blanks; returns the row after them.
lxw_row_t bookTotals(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book)
{
    const XlsxFormats& formats = out.formats();
    out.text(r, 0, "合計", formats.label);
    ++r;
    std::vector<std::string_view> header(book.tables.bookDays.size());
    for (std::size_t k = 0; k < book.totalPlaces.size(); ++k)
        if (book.totalPlaces[k] < header.size())
            header[book.totalPlaces[k]] = book.totalTitles[k];
    out.header(r, header);
    ++r;
    for (const BookTotal& total : book.totals) {
        for (std::size_t k = 0; k < book.totalPlaces.size(); ++k)
            if (book.totalPlaces[k] < header.size())
                writeCell(out, r, static_cast<lxw_col_t>(book.totalPlaces[k]), total.cells[k], formats.cells);
        for (lxw_col_t c = 0; c < header.size(); ++c)
            if (header[c].empty())
                out.blank(r, c, formats.cells.plain);
        ++r;
    }
    return r;
}

// The boxes for the seals of the employee and of whoever is in charge,
// side by side in the last columns, under their heading, from `r` on.
void sealRows(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book)
{
    const XlsxFormats& formats = out.formats();
    const auto firstSeal = static_cast<lxw_col_t>(book.tables.bookDays.size() - sealBoxes.size());
    out.text(r, firstSeal, std::string(sealHeading), formats.label);
    ++r;
    for (std::size_t k = 0; k < sealBoxes.size(); ++k)
        out.text(r, static_cast<lxw_col_t>(firstSeal + k), std::string(sealBoxes[k]), formats.seal);
    ++r;
    out.rowHeight(r, 54);
    for (std::size_t k = 0; k < sealBoxes.size(); ++k)
        out.blank(r, static_cast<lxw_col_t>(firstSeal + k), formats.seal);
}

} // namespace

void writeBookSheet(XlsxBook& workbook, const XlsxFormats& formats, const AttendanceBook& book,
                    const std::string& name)
{
    constexpr lxw_row_t headerRow = 2;
    XlsxSheet out(workbook, name, formats);
    out.freezeRows(headerRow + 1);
    out.widths(bookWidths(book), padding);
    // A month is one page; a longer period runs on, one page wide.
    const std::int64_t dayCount =
        book.days.empty() ? 0 : book.days.back().line.day - book.days.front().line.day + 1;
    out.printSetup(false, headerRow, dayCount <= 31 ? 1 : 0,
                   pageHeader("出勤簿", bookPersonText(book), book.period));
    out.rowHeight(0, 24);
    out.text(0, 0, "出勤簿", formats.title);
    out.text(0, 2, "社員番号", formats.subtitle);
    out.text(0, 3, book.numberText, formats.numberTitle);
    if (!book.name.empty()) {
        out.text(0, 4, "氏名", formats.subtitle);
        out.text(0, 5, book.name, formats.numberTitle);
    }
    out.header(headerRow, columnTitles(book.tables.bookDays));
    lxw_row_t r = bookDays(out, headerRow + 1, book);
    r = bookTotals(out, r + 1, book);
    if (book.showsCorrections)
        r = bookCorrectionRows(out, r + 1, book);
    writePeriodBlock(out, r + 1, 2, book.period, book.settings);
    sealRows(out, r + 4, book);
}

} // namespace stampora::records
