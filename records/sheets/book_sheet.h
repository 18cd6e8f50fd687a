#pragma once

// An employee's attendance book (出勤簿) as a sheet of the workbook: the
// days under the book's day columns, the 合計 of each month under the day
// columns its figures name, the corrections, the period and the settings,
// and the boxes for the seals. A month prints on one A4 page.
#include "records/sheets/attendance_book.h"
#include "records/sheets/xlsx_sheet.h"

#include <string>

namespace stampora::records {

void writeBookSheet(XlsxBook& workbook, const XlsxFormats& formats, const AttendanceBook& book,
                    const std::string& name);

} // namespace stampora::records
