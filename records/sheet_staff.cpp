/*
 * Checks timesheet rows against a staff list and adds listed employees who have no rows.
 * SheetStaff::index caches, for each id in a NumberTable, the list's Employee or null, and the
 * other functions read that cache through staff.employee(id). markRows sets flags on rows, and
 * staffWarnings turns those flags into messages. sheetPeople and addEmptyMonths add employees who
 * were employed in the period but have no rows. When no list is set, each function returns or
 * keeps only what the rows alone give.
 */
#include "records/sheet_staff.h"

#include "records/number_order.h"

#include <algorithm>
#include <tuple>

namespace stampora::records {

void SheetStaff::index(const NumberTable& numbers)
{
    // Sized to the table as it stands now, so ids added to the table later get no cached entry
    // from this call.
    byId_.assign(numbers.size(), nullptr);
    if (!list_)
        return;
    for (std::uint32_t id = 0; id < numbers.size(); ++id)
        byId_[id] = list_->find(numbers.text(id));
}

void addEmployedNumbers(const StaffList& list, const DateRange& days, NumberTable& numbers)
{
    // An open-ended range adds no one.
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
        // A number missing from the list gets only NotOnList; it is never also checked against
        // employment dates.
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
    // Only neighbouring repeats are dropped, so the result is distinct only when rows come grouped
    // by number.
    for (const TimesheetRow& row : rows)
        if (people.empty() || people.back() != row.number)
            people.push_back(row.number);
    if (staff.list() == nullptr || !days)
        return people;
    std::vector<char> listed(numbers.size(), 0);
    for (const std::uint32_t id : people)
        listed[id] = 1;
    // People past this index were added from the list, so the row order no longer holds and a sort
    // is needed.
    const std::size_t withRows = people.size();
    for (std::uint32_t id = 0; id < numbers.size(); ++id) {
        const Employee* employee = staff.employee(id);
        if (listed[id] == 0 && employee != nullptr
            && employee->employedDuring(*days->from, *days->to))
            people.push_back(id);
    }
    // When nothing was added, the order of the rows is kept as it is.
    if (people.size() > withRows)
        std::sort(people.begin(), people.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compareNumbers(numbers.text(a), numbers.text(b)) < 0;
        });
    return people;
}

void addEmptyMonths(std::vector<MonthTotal>& totals, const std::vector<std::uint32_t>& people,
                    const SheetStaff& staff, const DateRange& days)
{
    if (staff.list() == nullptr || !days.from || !days.to)
        return;
    std::uint32_t ids = 0;
    for (const std::uint32_t id : people)
        ids = std::max(ids, id + 1);
    // The default rank people.size() sorts any total whose number is not in people after all the
    // people.
    std::vector<std::size_t> rankOf(ids, people.size());
    for (std::size_t k = 0; k < people.size(); ++k)
        rankOf[people[k]] = k;
    const std::size_t before = totals.size();
    // A period has few months: one pass over the totals for each.
    for (std::int64_t day = *days.from; day <= *days.to;) {
        const CalendarMonth month = calendarMonthOf(day);
        const std::int64_t last = std::min(month.end - 1, *days.to);
        std::vector<char> has(ids, 0);
        // Only totals that existed before this call are checked, so totals added for one month
        // never hide a gap in another month.
        for (std::size_t t = 0; t < before; ++t)
            if (totals[t].year == month.year && totals[t].month == month.month
                && totals[t].number < ids)
                has[totals[t].number] = 1;
        for (const std::uint32_t id : people) {
            const Employee* employee = staff.employee(id);
            if (has[id] == 0 && employee != nullptr && employee->employedDuring(day, last)) {
                MonthTotal& added = totals.emplace_back();
                added.number = id;
                added.year = month.year;
                added.month = month.month;
            }
        }
        day = last + 1;
    }
    if (totals.size() == before)
        return;
    const auto rankFor = [&](std::uint32_t id) {
        return id < rankOf.size() ? rankOf[id] : people.size();
    };
    // Totals are ordered by person rank, then year, then month; the sort is stable, so equal keys
    // keep their earlier order.
    std::stable_sort(totals.begin(), totals.end(), [&](const MonthTotal& a, const MonthTotal& b) {
        return std::tuple(rankFor(a.number), a.year, a.month)
            < std::tuple(rankFor(b.number), b.year, b.month);
    });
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
            // The leading-zero note is added only when the list holds a twin of the missing
            // number.
            if (const Employee* twin = staff.list()->leadingZeroTwin(number))
                warning += "。" + leadingZeroWarning(number, twin->number());
            warnings.push_back(std::move(warning));
        }
        if (outside > 0)
            warnings.push_back("社員番号 " + number + " の " + std::to_string(outside)
                               + " 行は在籍期間外です");
    }
    return warnings;
}

} // namespace stampora::records
