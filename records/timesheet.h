#pragma once

// From the records of one or more folders to the timesheet: the union of
// each folder's copies, the stamps of each number paired into shifts in
// time order, and the monthly totals.
#include "record_copies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

struct Event {
    std::int64_t minute = 0;
    std::uint32_t number = 0;
    StampKind kind = StampKind::ClockIn;
    std::uint64_t order = 0; // the order in which it was recorded, see collectEvents
};

// Appends the folder's records, empty ones left out: each record as many
// times as the copy that holds it most often. Their order is that of .dat's
// lines, then of the lines only .bak holds, then of those only .bak1 holds;
// a later folder's come after an earlier one's.
void collectEvents(const RecordFolder& folder, std::size_t folderIndex, std::vector<Event>& events);

// What a row lacks; a row may have several.
enum RowFlag : unsigned {
    NoClockOut = 1u << 0, // 退勤なし: the shift was never closed
    NoComeBack = 1u << 1, // 復帰なし: a going out was never ended, its time dropped
    NoGoOut = 1u << 2,    // 外出なし: a coming back with no going out
    NoClockIn = 1u << 3,  // 出勤なし: a stamp with no open shift, a row of its own
};

// A shift from a 出勤, or a stamp that belongs to no shift.
struct TimesheetRow {
    std::uint32_t number = 0;
    std::int64_t at = 0;                    // the 出勤's minute, or the lone stamp's
    std::uint64_t order = 0;                // that stamp's recording order
    std::optional<std::int64_t> clockIn;    // minute of the 出勤
    std::optional<std::int64_t> clockOut;   // minute of the 退勤
    std::optional<StampKind> lone;          // for a stamp with no shift: its kind
    int breaks = 0;                         // going-outs ended by a coming back
    std::int64_t breakMinutes = 0;
    std::optional<std::int64_t> worked;     // minutes; only for a shift closed by its 退勤
    unsigned flags = 0;

    // The date the row belongs to, as days since 1970-01-01.
    std::int64_t date() const;
};

// Longest time from a 出勤 to the 退勤 that closes it.
inline constexpr std::int64_t longestShiftMinutes = 24 * 60;

// Pairs each number's events in time order (equal minutes in recording
// order) into rows, in that same order per number.
std::vector<TimesheetRow> pairShifts(std::vector<Event> events);

// Employee numbers with their digit runs compared as numbers: "9" before
// "10", "A2" before "A10". Negative, zero or positive like strcmp; numbers
// that compare equal that way fall back to their bytes.
int compareNumbers(std::string_view a, std::string_view b);

// Orders rows by number (compareNumbers), then time, then recording order.
void sortRows(std::vector<TimesheetRow>& rows, const NumberTable& numbers);

// Days since 1970-01-01, both ends included; an end left out is open.
struct DateRange {
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    bool contains(std::int64_t day) const
    {
        return (!from || day >= *from) && (!to || day <= *to);
    }
};

// Drops the rows whose date lies outside `range`.
void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range);

// One number's month.
struct MonthTotal {
    std::uint32_t number = 0;
    int year = 0;
    int month = 0;
    int daysWorked = 0;          // dates with at least one shift
    std::int64_t worked = 0;     // minutes, the rows' worked time added up
    int flaggedRows = 0;
};

// Per number and month, in the order of `rows` (sorted by sortRows).
std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows);

// The 注意 text: the flags in a fixed order, and for a lone 外出 or 復帰
// which stamp it was and when, as 出勤なし（外出 12:00）.
std::string flagText(const TimesheetRow& row);

// Cell texts: "2003/02/15", "08:59", and a duration as "8:05" (hours may
// pass 24).
std::string dateText(std::int64_t day);
std::string timeText(std::int64_t minute);
std::string durationText(std::int64_t minutes);

} // namespace stampora::records
