#pragma once

// Stamps written as a person reads them, for the timesheet's tests: events
// from "02/15 08:00 出勤", and a row back as one line.
#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"
#include "records/reading/events.h"
#include "records/figures/shift_pairing.h"

#include "core/record_line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stampora::records::fixtures {

inline std::int64_t minuteOf(const std::string& text) { return stampMinute(*parseStampTime(text)); }

// "02/15 08:00 出勤" of `year` for employee 0; the list's order is the order
// in which the stamps were recorded.
inline std::vector<Event> eventsOf(const std::string& year, const std::vector<std::string>& stamps)
{
    std::vector<Event> out;
    for (const std::string& stamp : stamps) {
        Event e;
        e.minute = minuteOf(year + "/" + stamp.substr(0, 11));
        e.kind = *stampKindOf(stamp.substr(12));
        e.order = out.size();
        out.push_back(e);
    }
    return out;
}

// A row as one line: date, 出勤-退勤, going-outs and their time, worked
// time, flags.
inline std::string described(const TimesheetRow& row)
{
    std::string text = dateText(row.date()) + " ";
    if (row.clockIn)
        text += timeText(*row.clockIn);
    text += "-";
    if (row.clockOut)
        text += (dayOf(*row.clockOut) == row.date() ? "" : dateText(dayOf(*row.clockOut)) + " ")
            + timeText(*row.clockOut);
    text += " 外出" + std::to_string(row.breaks) + "/" + durationText(row.breakMinutes);
    text += " 勤務" + (row.worked ? durationText(*row.worked) : std::string("なし"));
    const std::string flags = flagText(row);
    return flags.empty() ? text : text + " " + flags;
}

} // namespace stampora::records::fixtures
