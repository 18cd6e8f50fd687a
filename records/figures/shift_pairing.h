#pragma once

// Each number's stamps paired, in time order, into shifts: a 出勤 opens one,
// 外出 and 復帰 make its breaks, its 退勤 closes it. What does not fit is
// kept as a row of its own and flagged, never dropped.
#include "records/reading/events.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace stampora::records {

// What a row lacks; a row may have several.
enum RowFlag : unsigned {
    NoClockOut = 1u << 0, // 退勤なし: the shift was never closed
    NoComeBack = 1u << 1, // 復帰なし: a going out was never ended, its time dropped
    NoGoOut = 1u << 2,    // 外出なし: a coming back with no going out
    NoClockIn = 1u << 3,  // 出勤なし: a stamp with no open shift, a row of its own
    ShortBreak = 1u << 4, // 休憩不足: less break than the shift's length asks for
    Corrected = 1u << 5,  // 修正: holds a stamp the corrections file added, or lost one it voided
    NotOnList = 1u << 6,  // 名簿にない: with a 社員名簿, a number it lacks
    OutsideEmployment = 1u << 7, // 在籍期間外: dated before the 入社日 or after the 退職日
};

// The flags of a missing stamp: a row with one needs a correction (修正) before
// its figures can be paid; the other flags are notices.
inline constexpr unsigned correctionFlags = NoClockOut | NoComeBack | NoGoOut | NoClockIn;
inline constexpr bool needsCorrection(unsigned flags) { return (flags & correctionFlags) != 0; }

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

} // namespace stampora::records
