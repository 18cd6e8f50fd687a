#pragma once

// Each number's attendance book: every day of the period once, or once for
// each of its rows, with the day's date and weekday by the oracles' own
// calendar, and exactly the number's rows with their texts.
#include "records/figures/timesheet.h"

namespace stampora::fuzz {

// `sheet.days` must be set.
void checkBooks(const records::Timesheet& sheet);

} // namespace stampora::fuzz
