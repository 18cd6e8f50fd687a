#pragma once

// The timesheet's files: the detail rows as CSV, and both sheets (明細 and
// 集計) as an Excel workbook.
#include "timesheet.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace stampora::records {

enum class CsvEncoding {
    Utf8,   // with a byte order mark, which Excel needs to read UTF-8
    Cp932,  // for tools that read only Shift_JIS
};

// The 明細 rows as CSV: a header line, then one line per row, CR LF after
// each. A number that a spreadsheet would take for a formula (it starts
// with =, +, - or @) is written after an apostrophe.
std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         CsvEncoding encoding);

class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the workbook to `file` (which must already exist or be creatable):
// 明細 with the rows and 集計 with the month totals. Numbers are text cells,
// dates and times date-time cells, durations [h]:mm; headers stay in view
// and carry a filter. Throws SheetError.
void writeTimesheetXlsx(const std::filesystem::path& file, const std::vector<TimesheetRow>& rows,
                        const std::vector<MonthTotal>& totals, const NumberTable& numbers);

} // namespace stampora::records
