#pragma once

// A timesheet row's stamps as a correction sees them: those it shows, which
// can be voided, and those it lacks, which a correction would add.
#include "core/record_line.h"
#include "records/figures/shift_pairing.h"

#include <cstdint>
#include <vector>

namespace stampora::records {

struct RowStamp {
    std::int64_t minute = 0;
    StampKind kind = StampKind::ClockIn;
};

// The row's 出勤 and 退勤, or its lone stamp; its breaks' stamps are only
// counted in a row, not kept.
std::vector<RowStamp> stampsOf(const TimesheetRow& row);

// What a correction of the day `day` would add: for a row, what it lacks
// (a 退勤なし row a 退勤 on its date, a 復帰なし row a 復帰, 出勤なし a 出勤,
// 外出なし a 外出), at an ordinary hour of its date (a 退勤 after a late
// 出勤 at the date's last minute); for no row (an empty day), a 出勤 and a
// 退勤.
std::vector<RowStamp> missingStamps(const TimesheetRow* row, std::int64_t day);

} // namespace stampora::records
