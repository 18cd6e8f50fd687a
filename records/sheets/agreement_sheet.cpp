/*
 * Writes the 36協定 sheet and picks the row format it shares with 集計. writeAgreementSheet finds the
 * agreement year from the pay month of the timesheet's last day. It sizes the columns over every
 * person's twelve months, sets up the sheet (frozen header, filter, print setup and settings
 * block), then writes the same rows. Without days the sheet keeps its header and settings but has
 * no rows.
 */
#include "records/sheets/agreement_sheet.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/table_cells.h"

#include <vector>

namespace stampora::records {
namespace {

constexpr int monthsInYear = 12;

// The first month of the agreement year holding `month`.
std::int64_t agreementYearOf(std::int64_t month, int startMonth)
{
    // Steps back to the start month, and adding 12 keeps the remainder in 0..11. With startMonth
    // 4, a February is (2 - 4 + 12) % 12 = 10 months past April, so it goes back to the April
    // before; April itself stays put.
    return month - (monthOfIndex(month) - startMonth + monthsInYear) % monthsInYear;
}

} // namespace

const CellFormats& limitRowCells(const XlsxFormats& formats, const std::optional<LimitFigures>& limits)
{
    // Plain cells when there are no figures or when nothing was crossed.
    return limits && limits->crossed != 0 ? formats.limit : formats.cells;
}

void writeAgreementSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                         const std::string& period, Columns<AgreementMonth> columns)
{
    // Everyone on the sheets: with a 社員名簿, those employed without a stamp too.
    const std::vector<std::uint32_t>& numbers = sheet.people;
    const AgreementSettings& agreement = sheet.settings.agreement;
    std::optional<std::int64_t> first;
    if (sheet.days) {
        // The year is chosen from the pay month that payMonthOf gives for the last day under the
        // closing day, not from its calendar month.
        const CalendarMonth last = payMonthOf(*sheet.days->to, sheet.settings.closingDay);
        first = agreementYearOf(monthIndex(last.year, last.month), agreement.startMonth);
    }

    std::vector<double> widths = titleWidths(columns);
    Cell cell;
    std::string text;
    if (first)
        for (const std::uint32_t number : numbers)
            for (std::int64_t month = *first; month < *first + monthsInYear; ++month) {
                const Limits limits = sheet.limits.at(number, month, agreement);
                widenTo(widths, columns, AgreementMonth{sheet.numbers.text(number), month, limits}, cell, text);
            }

    // The settings above the table, as on 集計.
    constexpr lxw_row_t headerRow = 3;
    // Each person gets twelve rows, so five people give 60, and the filter spans the header and
    // those rows.
    const auto rows = static_cast<lxw_row_t>(first ? numbers.size() * monthsInYear : 0);
    XlsxSheet out(book, std::string(agreementSheetName), formats);
    out.freezeRows(headerRow + 1);
    out.filter(headerRow, headerRow + rows, static_cast<lxw_col_t>(columns.size() - 1));
    out.widths(widths, 3);
    out.printSetup(true, headerRow, 0, pageHeader("勤務表 36協定", period, ""));
    writePeriodBlock(out, 0, 1, period, settingsText(sheet.settings));
    out.header(headerRow, columnTitles(columns));
    if (!first)
        return;
    lxw_row_t r = headerRow + 1;
    for (const std::uint32_t number : numbers) {
        // r steps with the month, so each person fills a block of twelve rows, in the order of
        // sheet.people.
        for (std::int64_t month = *first; month < *first + monthsInYear; ++month, ++r) {
            const Limits limits = sheet.limits.at(number, month, agreement);
            writeRowCells(out, r, columns, AgreementMonth{sheet.numbers.text(number), month, limits},
                          limitRowCells(formats, limits), cell);
        }
    }
}

} // namespace stampora::records
