/*
 * Ties a timesheet's number ids to a staff list, and uses the list to flag rows, choose the people
 * shown and pad the monthly totals. index must run after the NumberTable holds every id, including
 * those addEmployedNumbers adds, because employee() gives nullptr for any id beyond what was
 * indexed. markRows, sheetPeople, addEmptyMonths and staffWarnings each stop early when no list is
 * held.
 */
#include "records/figures/sheet_staff.h"

#include "records/figures/number_order.h"

#include <algorithm>
#include <utility>

namespace stampora::records {

void SheetStaff::index(const NumberTable& numbers)
{
    // assign resets every slot to nullptr first. Without a list every id stays unknown, and a
    // second index drops any earlier lookups.
    byId_.assign(numbers.size(), nullptr);
    if (!list_)
        return;
    for (std::uint32_t id = 0; id < numbers.size(); ++id)
        byId_[id] = list_->find(numbers.text(id));
}

void addEmployedNumbers(const StaffList& list, const DateRange& days, NumberTable& numbers)
{
    // Both ends of the range are needed; a range open at either end adds nobody.
    if (!days.from || !days.to)
        return;
    for (const Employee* employee : list.employedDuring(*days.from, *days.to))
        numbers.add(employee->number());
}

void markRows(std::vector<TimesheetRow>& rows, const SheetStaff& staff)
{
    if (staff.list() == nullptr)
        return;
    for (TimesheetRow& row : rows) {
        const Employee* employee = staff.employee(row.number);
        // A row gets at most one of the two flags. Flags are only ever added here, never cleared.
        if (employee == nullptr)
            row.flags |= NotOnList;
        else if (!employee->employedOn(row.date()))
            row.flags |= OutsideEmployment;
    }
}

std::vector<std::uint32_t> sheetPeople(const std::vector<TimesheetRow>& rows,
                                       const SheetStaff& staff, const NumberTable& numbers,
                                       const std::optional<DateRange>& days)
{
    std::vector<std::uint32_t> people;
    // Rows sorted by number keep each number's rows in one run, so comparing with the last id
    // pushed lists each number once.
    for (const TimesheetRow& row : rows)
        if (people.empty() || people.back() != row.number)
            people.push_back(row.number);
    if (staff.list() == nullptr || !days)
        return people;
    // listed is indexed by id and marks the ids that already have rows, so the pass over the list
    // adds only people without any.
    std::vector<char> listed(numbers.size(), 0);
    for (const std::uint32_t id : people)
        listed[id] = 1;
    const std::size_t withRows = people.size();
    for (std::uint32_t id = 0; id < numbers.size(); ++id) {
        const Employee* employee = staff.employee(id);
        if (listed[id] == 0 && employee != nullptr
            && employee->employedDuring(*days->from, *days->to))
            people.push_back(id);
    }
    // The list is sorted only when someone was added, because the ids taken from rows already
    // follow the rows' number order.
    if (people.size() > withRows)
        std::sort(people.begin(), people.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compareNumbers(numbers.text(a), numbers.text(b)) < 0;
        });
    return people;
}

void addEmptyMonths(std::vector<MonthTotal>& totals, const std::vector<std::uint32_t>& people,
                    const SheetStaff& staff, const DateRange& days, int closingDay)
{
    if (staff.list() == nullptr || !days.from || !days.to)
        return;
    struct Month {
        int year;
        int month;
        std::int64_t first;
        std::int64_t last;
    };
    std::vector<Month> months;
    // Splits the range into pay-month pieces clipped to it. month.end is one past the month's last
    // day, so each piece ends at month.end - 1 or at days.to, whichever is earlier, and the next
    // piece starts on the following day.
    for (std::int64_t day = *days.from; day <= *days.to;) {
        const CalendarMonth month = payMonthOf(day, closingDay);
        const std::int64_t last = std::min(month.end - 1, *days.to);
        months.push_back({month.year, month.month, day, last});
        day = last + 1;
    }
    // The totals stand in the people's order (both by number), each
    // person's by month: one merge, with a zero month slipped in where
    // someone employed has none, keeps that order without a sort.
    std::vector<MonthTotal> merged;
    merged.reserve(totals.size() + people.size());
    std::size_t t = 0;
    for (const std::uint32_t id : people) {
        const Employee* employee = staff.employee(id);
        for (const Month& month : months) {
            // Totals of months before this piece, such as months outside the range, are copied
            // through first so that the merge does not skip them.
            while (t < totals.size() && totals[t].number == id
                   && std::pair(totals[t].year, totals[t].month) < std::pair(month.year, month.month))
                merged.push_back(totals[t++]);
            if (t < totals.size() && totals[t].number == id && totals[t].year == month.year
                && totals[t].month == month.month) {
                merged.push_back(totals[t++]);
            } else if (employee != nullptr && employee->employedDuring(month.first, month.last)) {
                MonthTotal& added = merged.emplace_back();
                added.number = id;
                added.year = month.year;
                added.month = month.month;
            }
        }
        // Any remaining totals of this person, for months after the range, follow before the merge
        // moves to the next person.
        while (t < totals.size() && totals[t].number == id)
            merged.push_back(totals[t++]);
    }
    // Totals of no one among the people cannot be; kept rather than lost.
    merged.insert(merged.end(), totals.begin() + static_cast<std::ptrdiff_t>(t), totals.end());
    totals = std::move(merged);
}

std::vector<std::string> staffWarnings(const std::vector<TimesheetRow>& rows,
                                       const SheetStaff& staff, const NumberTable& numbers)
{
    std::vector<std::string> warnings;
    if (staff.list() == nullptr)
        return warnings;
    // Rows are grouped by number: count each run once.
    for (std::size_t r = 0; r < rows.size();) {
        const std::uint32_t id = rows[r].number;
        std::size_t notOnList = 0;
        std::size_t outside = 0;
        for (; r < rows.size() && rows[r].number == id; ++r) {
            notOnList += (rows[r].flags & NotOnList) != 0;
            outside += (rows[r].flags & OutsideEmployment) != 0;
        }
        const std::string& number = numbers.text(id);
        if (notOnList > 0) {
            std::string warning = "社員番号 " + number + " の " + std::to_string(notOnList)
                + " 行は名簿にありません";
            // When the list holds a twin of the number, numberTwinWarning's text is added to the
            // same warning line.
            if (const Employee* twin = staff.list()->numberTwin(number))
                warning += "。" + numberTwinWarning(number, twin->number());
            warnings.push_back(std::move(warning));
        }
        if (outside > 0)
            warnings.push_back("社員番号 " + number + " の " + std::to_string(outside)
                               + " 行は在籍期間外です");
    }
    return warnings;
}

} // namespace stampora::records
