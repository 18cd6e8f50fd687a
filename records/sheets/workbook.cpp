#include "records/sheets/workbook.h"

#include "records/sheets/agreement_sheet.h"
#include "records/sheets/attendance_book.h"
#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/corrections_sheet.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/xlsx_sheet.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Where a month total's cells go, from 月 to 要修正 (totalHeaders after
// the number and the name).
using TotalPlaces = std::array<lxw_col_t, bookTotalColumns>;

// A month total's cells after its number, each in the column `at` gives
// it, in 集計's order.
void totalCells(XlsxSheet& out, lxw_row_t r, const TotalPlaces& at, const MonthTotal& total,
                const CellFormats& cells)
{
    out.moment(r, at[0], *monthRange(total.year, total.month).from * minutesPerDay,
               MomentShown::Month, cells);
    out.number(r, at[1], total.daysWorked, cells);
    out.duration(r, at[2], total.worked, cells);
    out.duration(r, at[3], total.overtime, cells);
    out.duration(r, at[4], total.overtimeOver60, cells);
    out.duration(r, at[5], total.holiday, cells);
    out.duration(r, at[6], total.lateNight, cells);
    out.number(r, at[7], total.flaggedRows, cells);
    out.number(r, at[8], total.correctionRows, cells);
}

// A row's cells from 出勤 on, from column `c`; what it lacks is a ruled
// blank.
void rowCells(XlsxSheet& out, lxw_row_t r, lxw_col_t c, const TimesheetRow& row,
              const CellFormats& cells)
{
    if (row.clockIn)
        out.moment(r, c, *row.clockIn, MomentShown::Time, cells);
    else
        out.blank(r, c, cells.time);
    if (row.clockOut)
        out.moment(r, c + 1, *row.clockOut,
                   dayOf(*row.clockOut) == row.date() ? MomentShown::Time : MomentShown::DateTime,
                   cells);
    else
        out.blank(r, c + 1, cells.time);
    if (row.clockIn) {
        out.number(r, c + 2, row.breaks, cells);
        out.duration(r, c + 3, row.breakMinutes, cells);
    } else {
        out.blank(r, c + 2, cells.plain);
        out.blank(r, c + 3, cells.duration);
    }
    const std::array<std::int64_t, 4> figures{row.worked.value_or(0), row.overtime, row.lateNight,
                                              row.holiday};
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const auto column = static_cast<lxw_col_t>(c + 4 + k);
        if (row.worked)
            out.duration(r, column, figures[k], cells);
        else
            out.blank(r, column, cells.duration);
    }
    out.text(r, c + 8, flagText(row), cells.plain);
}

// A row's 氏名, after its number; a ruled blank for a number not on the list.
void nameCell(XlsxSheet& out, lxw_row_t r, std::string_view name, const CellFormats& cells)
{
    if (name.empty())
        out.blank(r, 1, cells.plain);
    else
        out.text(r, 1, std::string(name), cells.plain);
}

// Beside the filter's button.
constexpr double filteredPadding = 3;
constexpr double padding = 1.5;

void writeDetail(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                 const std::string& period)
{
    // Widths come first: each row leaves memory once written.
    std::array<double, detailHeaders.size()> widths = headerWidths(detailHeaders);
    for (const TimesheetRow& row : sheet.rows)
        widen(widths, detailTexts(row, sheet.numbers, sheet.staff.name(row.number)));

    XlsxSheet detail(book, std::string(detailSheetName), formats);
    detail.freezeRows(1);
    detail.filter(0, static_cast<lxw_row_t>(sheet.rows.size()),
                  static_cast<lxw_col_t>(detailHeaders.size() - 1));
    detail.widths(widths, filteredPadding);
    detail.printSetup(true, 0, 0, pageHeader("勤務表 明細", period, ""));
    detail.header(0, detailHeaders);
    lxw_row_t r = 1;
    for (const TimesheetRow& row : sheet.rows) {
        detail.text(r, 0, sheet.numbers.text(row.number), formats.cells.text);
        nameCell(detail, r, sheet.staff.name(row.number), formats.cells);
        detail.moment(r, 2, row.date() * minutesPerDay, MomentShown::Date, formats.cells);
        rowCells(detail, r, 3, row, formats.cells);
        ++r;
    }
}

void writeTotals(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                 const std::string& period)
{
    std::array<double, totalSheetHeaders.size()> widths = headerWidths(totalSheetHeaders);
    for (const MonthTotal& total : sheet.totals)
        widen(widths, totalSheetTexts(total, sheet.numbers, sheet.staff.name(total.number)));

    // The period and the settings above the table; the table's header row
    // stays in view and heads every printed page.
    constexpr lxw_row_t headerRow = 3;
    XlsxSheet totals(book, std::string(totalSheetName), formats);
    totals.freezeRows(headerRow + 1);
    totals.filter(headerRow, static_cast<lxw_row_t>(headerRow + sheet.totals.size()),
                  static_cast<lxw_col_t>(totalSheetHeaders.size() - 1));
    totals.widths(widths, filteredPadding);
    totals.printSetup(true, headerRow, 0, pageHeader("勤務表 集計", period, ""));
    totals.text(0, 0, "期間", formats.label);
    totals.text(0, 1, period);
    totals.text(1, 0, "設定", formats.label);
    totals.text(1, 1, settingsText(sheet.settings));
    totals.header(headerRow, totalSheetHeaders);
    lxw_row_t r = headerRow + 1;
    for (const MonthTotal& total : sheet.totals) {
        // A month past a 36協定 line stands out, whole row.
        const CellFormats& cells = limitRowCells(formats, total.limits);
        totals.text(r, 0, sheet.numbers.text(total.number), cells.text);
        nameCell(totals, r, sheet.staff.name(total.number), cells);
        totalCells(totals, r, {2, 3, 4, 5, 6, 7, 8, 9, 10}, total, cells);
        limitCells(totals, r, static_cast<lxw_col_t>(totalHeaders.size()), total.limits, cells);
        ++r;
    }
}

// The totals under an attendance book's days: each figure of 集計 in the
// column of the same name where the book has one; 月 under 日付, 出勤日数
// under 出勤, 60時間超 under 退勤, and 要修正, a count of rows as
// 注意のある行 is, under 外出回数.
constexpr TotalPlaces bookTotalPlaces{0, 2, 6, 7, 3, 9, 8, 10, 4};

constexpr std::array<std::string_view, bookHeaders.size()> bookTotalsHeader()
{
    std::array<std::string_view, bookHeaders.size()> headers{};
    for (std::size_t k = 0; k < bookTotalPlaces.size(); ++k)
        headers[bookTotalPlaces[k]] = bookTotalHeaders[k];
    return headers;
}

std::array<double, bookHeaders.size()> bookWidths(const AttendanceBook& book)
{
    std::array<double, bookHeaders.size()> widths = headerWidths(bookHeaders);
    for (const BookDay& day : book.days)
        widen(widths, day.texts);
    for (std::size_t k = 0; k < bookTotalPlaces.size(); ++k) {
        double& width = widths[bookTotalPlaces[k]];
        width = std::max(width, displayWidth(bookTotalHeaders[k]));
        for (const BookTotal& total : book.totals)
            width = std::max(width, displayWidth(total.texts[k]));
    }
    // Room for the two seals.
    for (std::size_t c = bookHeaders.size() - sealBoxes.size(); c < bookHeaders.size(); ++c)
        widths[c] = std::max(widths[c], 12.0);
    return widths;
}

// The book's days from `r` on; returns the row after them.
lxw_row_t bookDays(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book)
{
    for (const BookDay& day : book.days) {
        const CellFormats& cells = day.dayOff ? out.formats().dayOff : out.formats().cells;
        // Rows high enough for a note by hand on the printed page.
        out.rowHeight(r, 20);
        out.moment(r, 0, day.line.day * minutesPerDay, MomentShown::Date, cells);
        out.text(r, 1, day.texts[1], cells.centred);
        if (day.line.row != nullptr) {
            rowCells(out, r, 2, *day.line.row, cells);
        } else {
            for (lxw_col_t c = 2; c < bookHeaders.size(); ++c)
                out.blank(r, c, cells.plain);
        }
        ++r;
    }
    return r;
}

void writeBook(XlsxBook& workbook, const XlsxFormats& formats, const AttendanceBook& book,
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
    out.header(headerRow, bookHeaders);
    lxw_row_t r = bookDays(out, headerRow + 1, book);

    ++r;
    out.text(r, 0, "合計", formats.label);
    ++r;
    constexpr std::array<std::string_view, bookHeaders.size()> totalsHeader = bookTotalsHeader();
    out.header(r, totalsHeader);
    ++r;
    for (const BookTotal& total : book.totals) {
        totalCells(out, r, bookTotalPlaces, total.total, formats.cells);
        for (lxw_col_t c = 0; c < totalsHeader.size(); ++c)
            if (totalsHeader[c].empty())
                out.blank(r, c, formats.cells.plain);
        ++r;
    }
    if (book.showsCorrections)
        r = bookCorrectionRows(out, r + 1, book);

    ++r;
    out.text(r, 0, "期間", formats.label);
    out.text(r, 2, book.period);
    ++r;
    out.text(r, 0, "設定", formats.label);
    out.text(r, 2, book.settings);

    // The boxes for the seals of the employee and of whoever is in charge,
    // side by side in the last columns, under their heading.
    r += 2;
    const auto firstSeal = static_cast<lxw_col_t>(bookHeaders.size() - sealBoxes.size());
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

void writeTimesheetXlsx(const std::filesystem::path& file, const Timesheet& sheet)
{
    constexpr std::size_t sheetRows = 1048576;
    if (sheet.rows.size() >= sheetRows)
        throw SheetError(file.string() + ": 行が " + std::to_string(sheet.rows.size())
                         + " 行あり、1 枚のシートに入りません（期間を分けるか CSV にしてください）");
    // The library numbers a sheet's print titles with 16 bits.
    constexpr std::size_t bookSheets = 32767 - 4;
    if (sheet.people.size() > bookSheets)
        throw SheetError(file.string() + ": 出勤簿が " + std::to_string(sheet.people.size())
                         + " 人分あり、1 つのブックのシートの上限（32,767 枚）を超えます（フォルダを分けるか CSV にしてください）");
    if (sheet.days && *sheet.days->to - *sheet.days->from + 1 >= std::int64_t{sheetRows} / 2)
        throw SheetError(file.string() + ": 期間が長すぎて出勤簿のシートに入りません（期間を分けてください）");

    // Without rows, the period asked for; nothing asked for either, none.
    const std::string period = sheet.days                              ? periodText(*sheet.days)
        : (sheet.range.from || sheet.range.to) ? periodText(sheet.range)
                                               : std::string("記録なし");
    XlsxBook book(file);
    const XlsxFormats formats(book.get());
    writeDetail(book, formats, sheet, period);
    writeTotals(book, formats, sheet, period);
    writeAgreementSheet(book, formats, sheet, period);
    if (sheet.correctionsFile)
        writeCorrectionSheet(book, formats, sheet, period);

    const std::vector<std::uint32_t>& numbers = sheet.people;
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    for (const std::uint32_t number : numbers)
        texts.push_back(sheet.numbers.text(number));
    const std::vector<std::string> names = bookSheetNames(texts);
    // One book at a time: each is let go once its sheet is written.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        writeBook(book, formats, attendanceBookOf(sheet, numbers[i]), names[i]);
    book.close();
}

} // namespace stampora::records
