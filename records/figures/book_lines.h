#pragma once

// Which rows an employee's attendance book (出勤簿) lists on which day:
// every day of the period, the days without a row included.
#include "records/base/calendar.h"
#include "records/figures/shift_pairing.h"

#include <cstdint>
#include <span>
#include <vector>

namespace stampora::records {

// One line of a number's attendance book: a day of the period and one of
// its rows, or the day alone when it has none.
struct BookLine {
    std::int64_t day = 0;
    const TimesheetRow* row = nullptr;
};

// Every day of `days`, in order, each with the number's rows of that date
// one under another. `rows` ordered by sortRows (all of them, or the
// number's alone).
std::vector<BookLine> attendanceBook(std::span<const TimesheetRow> rows, std::uint32_t number,
                                     const DateRange& days);

// The numbers that have a row, in the rows' order: those that get a book.
std::vector<std::uint32_t> numbersWithRows(const std::vector<TimesheetRow>& rows);

} // namespace stampora::records
