#pragma once

// From the records of one or more folders to the timesheet: the union of
// each folder's copies, the stamps of each number paired into shifts in
// time order, their figures, the monthly totals and each number's
// attendance book.
#include "records/calendar.h"
#include "records/figures.h"
#include "records/record_copies.h"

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
    ShortBreak = 1u << 4, // 休憩不足: less break than the shift's length asks for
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

    // Only for a shift closed by its 退勤 (worked set), in minutes. The first
    // two are the pairing's; the rest are computeFigures'.
    std::int64_t lateNight = 0;             // 深夜: work within 22:00 to 05:00
    std::int64_t workedOnFirstDay = 0;      // work on the calendar day of the 出勤
    std::int64_t holiday = 0;               // 休日: work on the legal day off
    std::int64_t overtime = 0;              // 時間外: daily and weekly overtime
    std::int64_t overtimeOver60 = 0;        // the part of it past the month's 60 h

    // The date the row belongs to, as days since 1970-01-01.
    std::int64_t date() const;
};

// Longest time from a 出勤 to the 退勤 that closes it.
inline constexpr std::int64_t longestShiftMinutes = 24 * 60;

// Pairs each number's events in time order (equal minutes in recording
// order) into rows, in that same order per number. A closed shift gets its
// worked time, its late-night work, its work on its first day and the
// 休憩不足 flag; computeFigures adds the rest.
std::vector<TimesheetRow> pairShifts(std::vector<Event> events);

// Employee numbers with their digit runs compared as numbers: "9" before
// "10", "A2" before "A10". Negative, zero or positive like strcmp; numbers
// that compare equal that way fall back to their bytes.
int compareNumbers(std::string_view a, std::string_view b);

// Orders rows by number (compareNumbers), then time, then recording order.
void sortRows(std::vector<TimesheetRow>& rows, const NumberTable& numbers);

// Drops the rows whose date lies outside `range`.
void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range);

// One number's month.
struct MonthTotal {
    std::uint32_t number = 0;
    int year = 0;
    int month = 0;
    int daysWorked = 0;          // dates with at least one shift
    std::int64_t worked = 0;     // minutes, the rows' worked time added up
    std::int64_t overtime = 0;   // minutes, and so on: the rows' figures added up
    std::int64_t overtimeOver60 = 0;
    std::int64_t holiday = 0;
    std::int64_t lateNight = 0;
    int flaggedRows = 0;
};

// Per number and month, in the order of `rows` (sorted by sortRows).
std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows);

// The 注意 text: the flags in a fixed order, and for a lone 外出 or 復帰
// which stamp it was and when, as 出勤なし（外出 12:00）.
std::string flagText(const TimesheetRow& row);
void appendFlagText(std::string& out, const TimesheetRow& row);

// The days a timesheet covers: the range asked for, its open ends closed by
// the first and the last row's date. Nothing when an end stays open (no
// rows).
std::optional<DateRange> coveredDays(const DateRange& range, const std::vector<TimesheetRow>& rows);

// Everything a timesheet shows, for the rows of one period.
struct Timesheet {
    NumberTable numbers;
    std::vector<TimesheetRow> rows;  // within the range, ordered by sortRows, with figures
    std::vector<MonthTotal> totals;  // monthTotals of rows
    DateRange range;                 // as asked for
    std::optional<DateRange> days;   // coveredDays
    FigureSettings settings;
};

// Pairs the events of the folders read into `numbers`, works out the
// figures from all of them, and only then keeps the rows within `range`.
Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings);

// One line of a number's attendance book: a day of the period and one of
// its rows, or the day alone when it has none.
struct BookLine {
    std::int64_t day = 0;
    const TimesheetRow* row = nullptr;
};

// Every day of `days`, in order, each with the number's rows of that date
// one under another. `rows` ordered by sortRows.
std::vector<BookLine> attendanceBook(const std::vector<TimesheetRow>& rows, std::uint32_t number,
                                     const DateRange& days);

// The numbers that have a row, in the rows' order.
std::vector<std::uint32_t> numbersWithRows(const std::vector<TimesheetRow>& rows);

// The number's month totals, in order.
std::vector<MonthTotal> totalsOf(const std::vector<MonthTotal>& totals, std::uint32_t number);

// Cell texts: "2003/02/15", "08:59", and a duration as "8:05" (hours may
// pass 24). The append forms add the same text to `out`, for a timesheet's
// many rows without a string for each.
std::string dateText(std::int64_t day);
std::string timeText(std::int64_t minute);
std::string durationText(std::int64_t minutes);
void appendDateText(std::string& out, std::int64_t day);
void appendTimeText(std::string& out, std::int64_t minute);
void appendDurationText(std::string& out, std::int64_t minutes);
// "2003/02/15〜2003/03/14"; an open end left blank.
std::string periodText(const DateRange& days);
// "週の起算日 日曜日、法定休日 日曜日、週の法定労働時間 40 時間".
std::string settingsText(const FigureSettings& settings);

} // namespace stampora::records
