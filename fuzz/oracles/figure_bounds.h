#pragma once

// The law's hours against the figures: per number, no day and no week
// keeps more than the law's hours outside 時間外 and 休日; with every row
// present (no range), 時間外 is exactly the excess over 8 h a day and then
// over the weekly hours, and 60時間超 the month's 時間外 past 60 h. Days,
// weeks and months by the oracles' own calendar (calendar.h).
#include "records/figures/timesheet.h"

namespace stampora::fuzz {

void checkLimits(const records::Timesheet& sheet);

} // namespace stampora::fuzz
