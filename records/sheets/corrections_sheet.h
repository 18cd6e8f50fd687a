#pragma once

// The workbook's parts that list corrections: the 修正履歴 sheet after 集計,
// and the list under each attendance book's totals.
#include "records/sheets/attendance_book.h"
#include "records/figures/timesheet.h"
#include "records/sheets/xlsx_sheet.h"

#include <string>

namespace stampora::records {

// The 修正履歴 sheet under `columns`: every correction whose 日時 lies in
// the range asked for, 修正日時 and 日時 as date-time cells, the number as
// text; a line that says so when there is none. A4 landscape, one page
// wide, the header repeated on every page.
void writeCorrectionSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                          const std::string& period, Columns<Correction> columns = correctionHistoryColumns());

// The book's corrections from row `r` on, under a label, as texts each
// under the day column it names; returns the row after them. Nothing when
// the book shows none.
lxw_row_t bookCorrectionRows(XlsxSheet& out, lxw_row_t r, const AttendanceBook& book);

} // namespace stampora::records
