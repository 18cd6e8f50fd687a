/*
 * Lists a row's stamps as they stand, and the stamps a correction would add, each as a minute
 * count with its kind. missingStamps puts each added stamp at a fixed hour of the given day: 9:00
 * for 出勤, 12:00 for 外出, 13:00 for 復帰 and 18:00 for 退勤. A 退勤 after a late 出勤 is the exception.
 */
#include "records/figures/row_stamps.h"

#include "records/base/calendar.h"

namespace stampora::records {

std::vector<RowStamp> stampsOf(const TimesheetRow& row)
{
    std::vector<RowStamp> stamps;
    if (row.clockIn)
        stamps.push_back({*row.clockIn, StampKind::ClockIn});
    // A lone stamp takes the row's own time and sits between any 出勤 and 退勤 in the list.
    if (row.lone)
        stamps.push_back({row.at, *row.lone});
    if (row.clockOut)
        stamps.push_back({*row.clockOut, StampKind::ClockOut});
    return stamps;
}

std::vector<RowStamp> missingStamps(const TimesheetRow* row, std::int64_t day)
{
    const std::int64_t midnight = day * minutesPerDay;
    const auto at = [midnight](int hour, StampKind kind) {
        return RowStamp{midnight + hour * 60, kind};
    };
    if (row == nullptr)
        return {at(9, StampKind::ClockIn), at(18, StampKind::ClockOut)};
    std::vector<RowStamp> missing;
    if (row->flags & NoClockIn)
        missing.push_back(at(9, StampKind::ClockIn));
    if (row->flags & NoGoOut)
        missing.push_back(at(12, StampKind::GoOut));
    if (row->flags & NoComeBack)
        missing.push_back(at(13, StampKind::ComeBack));
    if (row->flags & NoClockOut) {
        // 18:00, or for a later 出勤 the last minute of its date: after it.
        const std::int64_t evening = midnight + 18 * 60;
        // A 出勤 at or after 18:00 would put an 18:00 退勤 before it, so the date's last minute is
        // used to keep the 退勤 after the 出勤.
        const std::int64_t late = row->clockIn && *row->clockIn >= evening ? midnight + minutesPerDay - 1 : evening;
        missing.push_back({late, StampKind::ClockOut});
    }
    return missing;
}

} // namespace stampora::records
