#pragma once

// The 明細 rows as CSV, for spreadsheets and for older tools alike.
#include "records/reading/record_copies.h"
#include "records/figures/sheet_staff.h"
#include "records/figures/shift_pairing.h"
#include "records/sheets/columns/detail_columns.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

enum class CsvEncoding {
    Utf8,   // with a byte order mark, which Excel needs to read UTF-8
    Cp932,  // for tools that read only Shift_JIS
};

// The 明細 rows as CSV under 明細's columns: a header line, then one line
// per row, CR LF after each, the 氏名 from `staff` after each number. Words
// (a number, a name) that a spreadsheet would take for a formula are written
// after an apostrophe (spreadsheetText).
std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         const SheetStaff& staff, CsvEncoding encoding,
                         Columns<DetailLine> columns = detailColumns());

// The same CSV handed to `write` a piece of about a mebibyte at a time, so
// that it is written while it is still in the cache and never held whole.
void writeTimesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                       const SheetStaff& staff, CsvEncoding encoding,
                       const std::function<void(std::string_view)>& write,
                       Columns<DetailLine> columns = detailColumns());

} // namespace stampora::records
