#pragma once

// The workbook: its sheet names, and that it is written, a zip file, when
// its sheets can hold it and refused with SheetError when they cannot.
#include "records/figures/timesheet.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace stampora::fuzz {

// The workbook's own limits, as writeTimesheetXlsx documents them.
inline constexpr std::size_t sheetRows = 1048576;
inline constexpr std::int64_t longestBookDays = sheetRows / 2;

void checkSheetNames(const records::Timesheet& sheet);
// Writes the workbook into `folder`.
void checkWorkbook(const records::Timesheet& sheet, const std::filesystem::path& folder);

} // namespace stampora::fuzz
