#include "records/sheets/agreement_sheet.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/sheet_names.h"

#include <array>
#include <vector>

namespace stampora::records {
namespace {

constexpr int monthsInYear = 12;

// The first month of the agreement year holding `month`.
std::int64_t agreementYearOf(std::int64_t month, int startMonth)
{
    return month - (monthOfIndex(month) - startMonth + monthsInYear) % monthsInYear;
}

// A row's texts, for the columns' widths.
std::array<std::string, agreementHeaders.size()> monthTexts(const Timesheet& sheet, std::uint32_t number,
                                                            std::int64_t month)
{
    const std::optional<LimitFigures> limits = sheet.limits.at(number, month, sheet.settings.agreement);
    std::array<std::string, agreementHeaders.size()> texts;
    texts[0] = sheet.numbers.text(number);
    texts[1] = monthText(yearOfIndex(month), monthOfIndex(month));
    if (limits) {
        texts[2] = durationText(limits->overtime);
        texts[3] = durationText(limits->holiday);
    }
    std::array<std::string, limitHeaders.size()> rest = limitTexts(limits);
    std::move(rest.begin(), rest.end(), texts.begin() + 4);
    return texts;
}

} // namespace

void limitCells(XlsxSheet& out, lxw_row_t r, lxw_col_t c, const std::optional<LimitFigures>& limits,
                const CellFormats& cells)
{
    if (!limits) {
        for (lxw_col_t k = 0; k < limitHeaders.size(); ++k)
            out.blank(r, static_cast<lxw_col_t>(c + k), cells.plain);
        return;
    }
    out.duration(r, c, limits->overtimeAndHoliday, cells);
    if (limits->average)
        out.duration(r, c + 1, *limits->average, cells);
    else
        out.blank(r, c + 1, cells.duration);
    out.duration(r, c + 2, limits->yearToDate, cells);
    out.number(r, c + 3, limits->monthsOver45, cells);
    out.text(r, c + 4, limitText(limits->crossed), cells.plain);
}

const CellFormats& limitRowCells(const XlsxFormats& formats, const std::optional<LimitFigures>& limits)
{
    return limits && limits->crossed != 0 ? formats.limit : formats.cells;
}

void writeAgreementSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                         const std::string& period)
{
    // Everyone on the sheets: with a 社員名簿, those employed without a stamp too.
    const std::vector<std::uint32_t>& numbers = sheet.people;
    const AgreementSettings& agreement = sheet.settings.agreement;
    std::optional<std::int64_t> first;
    if (sheet.days) {
        const CalendarMonth last = payMonthOf(*sheet.days->to, sheet.settings.closingDay);
        first = agreementYearOf(monthIndex(last.year, last.month), agreement.startMonth);
    }

    std::array<double, agreementHeaders.size()> widths = headerWidths(agreementHeaders);
    if (first)
        for (const std::uint32_t number : numbers)
            for (std::int64_t month = *first; month < *first + monthsInYear; ++month)
                widen(widths, monthTexts(sheet, number, month));

    // The settings above the table, as on 集計.
    constexpr lxw_row_t headerRow = 3;
    const auto rows = static_cast<lxw_row_t>(first ? numbers.size() * monthsInYear : 0);
    XlsxSheet out(book, std::string(agreementSheetName), formats);
    out.freezeRows(headerRow + 1);
    out.filter(headerRow, headerRow + rows, static_cast<lxw_col_t>(agreementHeaders.size() - 1));
    out.widths(widths, 3);
    out.printSetup(true, headerRow, 0, pageHeader("勤務表 36協定", period, ""));
    out.text(0, 0, "期間", formats.label);
    out.text(0, 1, period);
    out.text(1, 0, "設定", formats.label);
    out.text(1, 1, settingsText(sheet.settings));
    out.header(headerRow, agreementHeaders);
    if (!first)
        return;
    lxw_row_t r = headerRow + 1;
    for (const std::uint32_t number : numbers) {
        for (std::int64_t month = *first; month < *first + monthsInYear; ++month, ++r) {
            const std::optional<LimitFigures> limits = sheet.limits.at(number, month, agreement);
            const CellFormats& cells = limitRowCells(formats, limits);
            out.text(r, 0, sheet.numbers.text(number), cells.text);
            const int year = yearOfIndex(month);
            out.moment(r, 1, *monthRange(year, monthOfIndex(month)).from * minutesPerDay,
                       MomentShown::Month, cells);
            if (limits) {
                out.duration(r, 2, limits->overtime, cells);
                out.duration(r, 3, limits->holiday, cells);
            } else {
                out.blank(r, 2, cells.duration);
                out.blank(r, 3, cells.duration);
            }
            limitCells(out, r, 4, limits, cells);
        }
    }
}

} // namespace stampora::records
