#pragma once

// The 36協定 figures of each month total against a reckoning of their own:
// with every row present (no range), each pay month's 時間外 and 休日 are
// summed from the rows, and the averages, the agreement year's sum, the
// months past 45 h and the lines crossed worked out from those sums by the
// law's plain words; with a range, only what holds whatever the period.
#include "records/figures/timesheet.h"

namespace stampora::fuzz {

void checkAgreementLimits(const records::Timesheet& sheet);

} // namespace stampora::fuzz
