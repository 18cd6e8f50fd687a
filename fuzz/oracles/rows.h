#pragma once

// The timesheet's rows: each row's shape and the bounds of its figures, the
// rows' order, the month totals as the sums of their rows, and dates and
// times as text read back; checkLimits (figure_bounds.h) for the law's hours.
#include "records/figures/timesheet.h"

#include <string>

namespace stampora::fuzz {

std::string describe(const records::TimesheetRow& r, const records::NumberTable& numbers);

void checkRows(const records::Timesheet& sheet);

} // namespace stampora::fuzz
