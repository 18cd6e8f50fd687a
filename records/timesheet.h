#pragma once

// From the records of one or more folders to the timesheet: the union of
// each folder's copies, the stamps of each number paired into shifts in
// time order, their figures and the monthly totals, for one period.
#include "records/calendar.h"
#include "records/events.h"
#include "records/figures.h"
#include "records/month_totals.h"
#include "records/number_order.h"
#include "records/record_copies.h"
#include "records/shift_pairing.h"
#include "records/sheet_staff.h"

// For the window, the tests and the fuzzer, which take the timesheet's
// parts from here; the library's own files include what they use.
#include "records/book_lines.h"
#include "records/cell_texts.h"
#include "records/shift_work.h"

#include <memory>
#include <optional>
#include <vector>

namespace stampora::records {

// Drops the rows whose date lies outside `range`.
void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range);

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
    SheetStaff staff;                // the 社員名簿's names, when one was given
    // Who gets a 集計 row and a 出勤簿, in number order: every number with
    // rows and, with a list, everyone employed during the days.
    std::vector<std::uint32_t> people;
};

// Pairs the events of the folders read into `numbers`, works out the
// figures from all of them, and only then keeps the rows within `range`.
// With a 社員名簿, names the numbers, marks the rows it does not own and
// adds the people it has without rows.
Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings,
                         std::shared_ptr<const StaffList> staff = nullptr);

} // namespace stampora::records
