#pragma once

// A timesheet as a whole: the range and settings it was asked for, the
// days it covers, and every check of its rows, CSV, sheet names,
// attendance books and workbook.
#include "records/figures/timesheet.h"

#include <filesystem>

namespace stampora::fuzz {

// The range and settings kept, the days covered: the range with an open
// end closed by the earliest or the latest row's date.
void checkPeriod(const records::Timesheet& sheet, const records::DateRange& range,
                 const records::FigureSettings& settings);

// Whether the period is short enough for its attendance books to be tried:
// a longer one costs a sheet row per day and number, and shows nothing new.
bool bookable(const records::Timesheet& sheet);

// The workbook is written into `folder`.
void checkTimesheet(const records::Timesheet& sheet, const std::filesystem::path& folder);

} // namespace stampora::fuzz
