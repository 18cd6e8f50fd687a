#pragma once

// From the records of one or more folders to the timesheet: the union of
// each folder's copies, the stamps of each number paired into shifts in
// time order, their figures and the monthly totals, for one period.
#include "records/base/calendar.h"
#include "records/corrections/corrections_file.h"
#include "records/reading/events.h"
#include "records/figures/figures.h"
#include "records/figures/month_totals.h"
#include "records/figures/number_order.h"
#include "records/reading/record_copies.h"
#include "records/figures/shift_pairing.h"
#include "records/figures/sheet_staff.h"

#include <filesystem>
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

// A line of a folder's corrections file, for the sheets that list them.
struct SheetCorrection {
    std::filesystem::path folder;
    Correction correction;
};

// Everything a timesheet shows, for the rows of one period.
struct Timesheet {
    NumberTable numbers;
    std::vector<TimesheetRow> rows;  // within the range, ordered by sortRows, with figures
    std::vector<MonthTotal> totals;  // monthTotals of rows, each with its limits
    MonthlyLimits limits;            // every number's pay months, from all the records
    DateRange range;                 // as asked for
    std::optional<DateRange> days;   // coveredDays
    FigureSettings settings;
    // Whether any folder has a corrections file (read and applied), and
    // the readable lines of all of them, folder after folder in file order.
    bool correctionsFile = false;
    std::vector<SheetCorrection> corrections;
    SheetStaff staff;                // the 社員名簿's names, when one was given
    // Who gets a 集計 row and a 出勤簿, in number order: every number with
    // rows and, with a list, everyone employed during the days.
    std::vector<std::uint32_t> people;
};

// The corrections whose 日時 lies in `range`, of every number or of one
// (its text), in the order the timesheet holds them.
std::vector<const SheetCorrection*> correctionsWithin(const Timesheet& sheet, const DateRange& range,
                                                      const std::string* number = nullptr);

// Pairs the events of the folders read into `numbers`, works out the
// figures from all of them, and only then keeps the rows within `range`.
// With a 社員名簿, names the numbers, marks the rows it does not own and
// adds the people it has without rows.
Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings,
                         std::shared_ptr<const StaffList> staff = nullptr);

// The timesheet's month totals, each with its 36協定 figures, and who gets a
// 集計 row and a 出勤簿, from its rows: again whenever the rows' flags
// change.
void totalUp(Timesheet& sheet);

} // namespace stampora::records
