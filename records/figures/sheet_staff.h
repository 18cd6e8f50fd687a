#pragma once

// A timesheet with a 社員名簿: who each number on it is, the people employed
// in its period who get a 集計 row and a 出勤簿 even without a stamp, and the
// rows whose number nobody on the list owns or that fall outside someone's
// employment. Without a list, every name is empty and nothing is added or
// marked, so the sheets keep the same columns either way.
#include "records/base/calendar.h"
#include "records/figures/month_totals.h"
#include "records/reading/record_copies.h"
#include "records/figures/shift_pairing.h"
#include "records/staff/staff_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

class SheetStaff {
public:
    SheetStaff() = default;
    explicit SheetStaff(std::shared_ptr<const StaffList> list) : list_(std::move(list)) {}

    // Nothing when the timesheet was made without a list.
    const StaffList* list() const { return list_.get(); }
    // Looks up every number in `numbers` once, so that a row costs an index.
    void index(const NumberTable& numbers);
    // The employee a number id belongs to; nullptr when not on the list.
    const Employee* employee(std::uint32_t id) const
    {
        return id < byId_.size() ? byId_[id] : nullptr;
    }
    // 氏名, empty for a number not on the list.
    std::string_view name(std::uint32_t id) const
    {
        const Employee* found = employee(id);
        return found != nullptr ? std::string_view(found->name()) : std::string_view();
    }

private:
    std::shared_ptr<const StaffList> list_;
    std::vector<const Employee*> byId_;
};

// Adds to `numbers` everyone on the list employed on some day of `days`.
void addEmployedNumbers(const StaffList& list, const DateRange& days, NumberTable& numbers);

// Flags each row 名簿にない (NotOnList) or 在籍期間外 (OutsideEmployment).
void markRows(std::vector<TimesheetRow>& rows, const SheetStaff& staff);

// The numbers the sheets show, in number order: those with rows and the
// people on the list employed during `days`.
std::vector<std::uint32_t> sheetPeople(const std::vector<TimesheetRow>& rows,
                                       const SheetStaff& staff, const NumberTable& numbers,
                                       const std::optional<DateRange>& days);

// Adds a zero month to `totals` for each person of `people` employed in a
// month of `days` that has none for them. `totals` come as monthTotals gives
// them, by number in the order of `people` and then pay month, and stay so.
void addEmptyMonths(std::vector<MonthTotal>& totals, const std::vector<std::uint32_t>& people,
                    const SheetStaff& staff, const DateRange& days, int closingDay);

// For the standard error and the window: each number not on the list with
// its count of rows (and the leading-zero warning where the list has its
// twin), each number with rows outside its employment and their count.
std::vector<std::string> staffWarnings(const std::vector<TimesheetRow>& rows,
                                       const SheetStaff& staff, const NumberTable& numbers);

} // namespace stampora::records
