#pragma once

// The timesheet as a workbook: 明細, 集計 and an attendance book (出勤簿)
// per number, set up to print.
#include "records/sheets/sheet_error.h"
#include "records/figures/timesheet.h"
#include "records/sheets/columns/sheet_tables.h"

#include <filesystem>

namespace stampora::records {

// Writes the workbook to `file` (which must already exist or be creatable):
// 明細 with the rows, 集計 with the month totals, the period and the
// settings, and a 出勤簿 sheet per number. Numbers are text cells, dates and
// times date-time cells, durations [h]:mm; headers stay in view, carry a
// filter and are repeated on every printed page; every sheet prints one A4
// page wide. Every sheet's columns are those of `tables`. Throws SheetError.
void writeTimesheetXlsx(const std::filesystem::path& file, const Timesheet& sheet,
                        const SheetTables& tables = {});

} // namespace stampora::records
