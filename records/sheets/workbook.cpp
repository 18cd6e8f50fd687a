/*
 * Builds the whole workbook: it first refuses timesheets too large for a sheet or a workbook, then
 * adds 明細, 集計, 36協定, 修正履歴 when there is a corrections file, and one 出勤簿 per person in
 * sheet.people, and finally closes the book. The table sheets take two passes over their rows, one
 * to measure each column's width from the cell texts and one to write the cells, since widths are
 * set before any row is written and written rows are not kept. Sheets are added strictly in order,
 * each added after the one before is finished.
 */
#include "records/sheets/workbook.h"

#include "records/sheets/agreement_sheet.h"
#include "records/sheets/book_sheet.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/corrections_sheet.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/table_cells.h"

#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Beside the filter's button.
constexpr double filteredPadding = 3;

// 明細 has its header in row 0 and one row per timesheet row from row 1; each DetailLine is built
// twice, once per pass, with the staff name looked up by number.
void writeDetail(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                 const std::string& period, Columns<DetailLine> columns)
{
    // Widths come first: each row leaves memory once written.
    std::vector<double> widths = titleWidths(columns);
    Cell cell;
    std::string text;
    for (const TimesheetRow& row : sheet.rows)
        widenTo(widths, columns, DetailLine{row, sheet.numbers, sheet.staff.name(row.number)}, cell, text);

    XlsxSheet detail(book, std::string(detailSheetName), formats);
    detail.freezeRows(1);
    // The filter spans the header and every data row: with 3 rows it covers rows 0 to 3, up to the
    // last column.
    detail.filter(0, static_cast<lxw_row_t>(sheet.rows.size()), static_cast<lxw_col_t>(columns.size() - 1));
    detail.widths(widths, filteredPadding);
    detail.printSetup(true, 0, 0, pageHeader("勤務表 明細", period, ""));
    detail.header(0, columnTitles(columns));
    lxw_row_t r = 1;
    for (const TimesheetRow& row : sheet.rows) {
        writeRowCells(detail, r, columns, DetailLine{row, sheet.numbers, sheet.staff.name(row.number)},
                      formats.cells, cell);
        ++r;
    }
}

// 集計 puts the period block in rows 0 and 1, leaves row 2 empty, and has its header in row 3 with
// the months from row 4; with 5 totals the filter covers rows 3 to 8.
void writeTotals(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                 const std::string& period, Columns<TotalLine> columns)
{
    std::vector<double> widths = titleWidths(columns);
    Cell cell;
    std::string text;
    for (const MonthTotal& total : sheet.totals)
        widenTo(widths, columns, TotalLine{total, sheet.numbers, sheet.staff.name(total.number)}, cell, text);

    // The period and the settings above the table; the table's header row
    // stays in view and heads every printed page.
    constexpr lxw_row_t headerRow = 3;
    XlsxSheet totals(book, std::string(totalSheetName), formats);
    totals.freezeRows(headerRow + 1);
    totals.filter(headerRow, static_cast<lxw_row_t>(headerRow + sheet.totals.size()),
                  static_cast<lxw_col_t>(columns.size() - 1));
    totals.widths(widths, filteredPadding);
    totals.printSetup(true, headerRow, 0, pageHeader("勤務表 集計", period, ""));
    writePeriodBlock(totals, 0, 1, period, settingsText(sheet.settings));
    totals.header(headerRow, columnTitles(columns));
    lxw_row_t r = headerRow + 1;
    for (const MonthTotal& total : sheet.totals) {
        // A month past a 36協定 line stands out, whole row.
        writeRowCells(totals, r, columns, TotalLine{total, sheet.numbers, sheet.staff.name(total.number)},
                      limitRowCells(formats, total.limits), cell);
        ++r;
    }
}

} // namespace

// The three checks run before the file is created, so an over-large timesheet leaves no workbook
// behind.
void writeTimesheetXlsx(const std::filesystem::path& file, const Timesheet& sheet, const SheetTables& tables)
{
    constexpr std::size_t sheetRows = 1048576;
    // One row goes to the header, so at most 1,048,575 timesheet rows fit: 1,048,576 rows are
    // refused.
    if (sheet.rows.size() >= sheetRows)
        throw SheetError(file.string() + ": 行が " + std::to_string(sheet.rows.size())
                         + " 行あり、1 枚のシートに入りません（期間を分けるか CSV にしてください）");
    // The library numbers a sheet's print titles with 16 bits.
    constexpr std::size_t bookSheets = 32767 - 4;
    if (sheet.people.size() > bookSheets)
        throw SheetError(file.string() + ": 出勤簿が " + std::to_string(sheet.people.size())
                         + " 人分あり、1 つのブックのシートの上限（32,767 枚）を超えます（フォルダを分けるか CSV にしてください）");
    // The period's day count, to − from + 1, must be under 524,288, half a sheet's rows: a period
    // of 524,288 days is refused.
    if (sheet.days && *sheet.days->to - *sheet.days->from + 1 >= std::int64_t{sheetRows} / 2)
        throw SheetError(file.string() + ": 期間が長すぎて出勤簿のシートに入りません（期間を分けてください）");

    // Without rows, the period asked for; nothing asked for either, none.
    const std::string period = sheet.days                              ? periodText(*sheet.days)
        : (sheet.range.from || sheet.range.to) ? periodText(sheet.range)
                                               : std::string("記録なし");
    XlsxBook book(file);
    const XlsxFormats formats(book.get());
    writeDetail(book, formats, sheet, period, tables.detail);
    writeTotals(book, formats, sheet, period, tables.totals);
    writeAgreementSheet(book, formats, sheet, period, tables.agreement);
    if (sheet.correctionsFile)
        writeCorrectionSheet(book, formats, sheet, period, tables.corrections);

    // The sheet names are made all at once, so they are unique across every book; names[i] belongs
    // to numbers[i].
    const std::vector<std::uint32_t>& numbers = sheet.people;
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    for (const std::uint32_t number : numbers)
        texts.push_back(sheet.numbers.text(number));
    const std::vector<std::string> names = bookSheetNames(texts);
    // One book at a time: each is let go once its sheet is written.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        writeBookSheet(book, formats, attendanceBookOf(sheet, numbers[i], tables), names[i]);
    // Close parks the last sheet and writes the file; without it the destructor frees the book and
    // nothing is written.
    book.close();
}

} // namespace stampora::records
