#include "records/sheets/corrections_sheet.h"

#include "records/sheets/correction_texts.h"
#include "records/sheets/sheet_names.h"

#include <algorithm>

namespace stampora::records {

void writeCorrectionSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                          const std::string& period)
{
    const std::vector<const SheetCorrection*> shown = correctionsWithin(sheet, sheet.range);
    std::array<double, correctionHeaders.size()> widths = headerWidths(correctionHeaders);
    for (const SheetCorrection* each : shown)
        widen(widths, correctionTexts(each->correction));

    constexpr double filteredPadding = 3;
    XlsxSheet out(book, std::string(correctionSheetName), formats);
    out.freezeRows(1);
    out.filter(0, static_cast<lxw_row_t>(std::max<std::size_t>(shown.size(), 1)),
               static_cast<lxw_col_t>(correctionHeaders.size() - 1));
    out.widths(widths, filteredPadding);
    out.printSetup(true, 0, 0, pageHeader("勤務表 修正履歴", period, ""));
    out.header(0, correctionHeaders);
    if (shown.empty())
        out.text(1, 0, std::string(noCorrectionsText));
    const CellFormats& cells = formats.cells;
    lxw_row_t r = 1;
    for (const SheetCorrection* each : shown) {
        const Correction& c = each->correction;
        out.moment(r, 0, madeAtMinute(c), MomentShown::DateTime, cells);
        out.text(r, 1, c.by, cells.text);
        out.text(r, 2, c.login, cells.text);
        out.text(r, 3, std::string(actionWord(c.action)), cells.centred);
        out.text(r, 4, c.number, cells.text);
        out.moment(r, 5, c.minute, MomentShown::DateTime, cells);
        out.text(r, 6, std::string(statusWord(c.kind)), cells.centred);
        out.text(r, 7, c.reason, cells.text);
        ++r;
    }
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
    // Texts, so that 日時 runs on over 曜日 and 理由 over the figures' columns.
    constexpr std::array<lxw_col_t, bookCorrectionHeaders.size()> at{0, 2, 3, 4, 10};
    for (std::size_t k = 0; k < at.size(); ++k)
        out.text(r, at[k], std::string(bookCorrectionHeaders[k]), formats.header);
    ++r;
    for (const BookCorrection& each : book.corrections) {
        for (std::size_t k = 0; k < at.size(); ++k)
            out.text(r, at[k], each.texts[k]);
        ++r;
    }
    return r;
}

} // namespace stampora::records
