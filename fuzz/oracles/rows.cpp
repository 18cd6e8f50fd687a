/*
 * Checks the timesheet's rows. checkRows runs the check of each row's shape and figures, the row
 * order, checkLimits, the month totals against sums of the rows, checkAgreementLimits, and a round
 * trip of each row's date and time through text. A row is either a shift, with its 出勤 at r.at, or
 * a lone stamp with no 出勤. Only a closed shift, one that has worked time, may carry figures.
 * describe renders a row for the failure messages.
 */
#include "fuzz/oracles/rows.h"

#include "fuzz/oracles/agreement_limits.h"
#include "fuzz/oracles/calendar.h"
#include "fuzz/oracles/figure_bounds.h"
#include "fuzz/require.h"
#include "records/figures/book_lines.h"
#include "records/sheets/cell_texts.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Longest time from a 出勤 to the 退勤 that closes it.
constexpr std::int64_t longestShift = 24 * 60;

// An end that is not set bounds nothing; both ends are inclusive.
bool inRange(const DateRange& range, std::int64_t day)
{
    return (!range.from || day >= *range.from) && (!range.to || day <= *range.to);
}

// checkRow calls this only once the row has 出勤, 退勤 and worked time, so these values are all
// present.
void checkFigures(const TimesheetRow& r, const Timesheet& sheet, const std::string& what)
{
    // For example, 出勤 at 540 and 退勤 at 1080 with 60 minutes of breaks must give 480 worked
    // minutes.
    const std::int64_t span = *r.clockOut - *r.clockIn;
    const std::int64_t worked = *r.worked;
    require(span >= 0 && span <= longestShift, "a closed shift longer than 24 h or negative",
            what);
    require(r.breakMinutes <= span && worked == span - r.breakMinutes,
            "worked time is not the shift less its breaks", what);
    require(worked >= 0 && worked <= 24 * 60, "worked time outside 0 to 24 h", what);
    require(r.lateNight >= 0 && r.lateNight <= worked, "深夜 outside 0 to the worked time", what);
    require(r.workedOnFirstDay >= 0 && r.workedOnFirstDay <= worked,
            "work on the first day outside 0 to the worked time", what);
    require(r.holiday >= 0 && r.holiday <= worked, "休日 outside 0 to the worked time", what);
    // Without a legal day off in the settings, no row may carry 休日.
    require(sheet.settings.legalHoliday || r.holiday == 0, "休日 without a legal day off", what);
    // 時間外 and 休日 together fit within the worked time, so a minute is never counted as both.
    require(r.overtime >= 0 && r.overtime + r.holiday <= worked,
            "時間外 outside 0 to the worked time that is not 休日", what);
    require(r.overtimeOver60 >= 0 && r.overtimeOver60 <= r.overtime, "60時間超 outside 0 to 時間外",
            what);
}

void checkRow(const TimesheetRow& r, const Timesheet& sheet)
{
    // The description is built once and serves every message for this row.
    const std::string what = describe(r, sheet.numbers);
    require(r.number < sheet.numbers.size(), "a row's number is not in the table", what);
    require(inRange(sheet.range, dayOfMinute(r.at)), "a row lies outside the range", what);
    require(r.breaks >= 0 && r.breakMinutes >= 0, "a negative break", what);
    // 名簿にない and 在籍期間外, from the list's dates as they stand.
    const StaffList* list = sheet.staff.list();
    const Employee* employee = list != nullptr ? list->find(sheet.numbers.text(r.number)) : nullptr;
    const std::int64_t day = dayOfMinute(r.at);
    // The employment dates are inclusive: a row on the joined day or the left day is inside.
    const bool outside = employee != nullptr
        && ((employee->joined() && day < *employee->joined())
            || (employee->left() && day > *employee->left()));
    // 名簿にない is expected only when a list exists and lacks the number; without a list no row
    // carries it.
    require(((r.flags & NotOnList) != 0) == (list != nullptr && employee == nullptr),
            "名簿にない is not exactly the rows whose number the list lacks", what);
    require(((r.flags & OutsideEmployment) != 0) == outside,
            "在籍期間外 is not exactly the rows outside the employment", what);
    // A row without 出勤 must be a lone stamp flagged NoClockIn with no worked time. It has a 退勤
    // only if the lone stamp is itself a 退勤, at the row's own minute.
    if (!r.clockIn) {
        require(r.lone.has_value() && (r.flags & NoClockIn) != 0 && !r.worked,
                "a row with neither 出勤 nor a lone stamp", what);
        require(r.clockOut.has_value() == (*r.lone == StampKind::ClockOut)
                    && (!r.clockOut || *r.clockOut == r.at),
                "a lone stamp's 退勤 is not its own", what);
    } else {
        // A shift has no lone stamp, stands at its 出勤, and is not flagged NoClockIn.
        require(!r.lone && *r.clockIn == r.at && (r.flags & NoClockIn) == 0,
                "a shift does not stand at its 出勤", what);
        // Worked time exists exactly when 退勤 does, and NoClockOut is set exactly when it does not.
        require(r.worked.has_value() == r.clockOut.has_value()
                    && r.worked.has_value() != ((r.flags & NoClockOut) != 0),
                "a shift is closed without its 退勤, or flagged 退勤なし with one", what);
    }
    // Open shifts and lone stamps carry zero figures and no ShortBreak flag.
    if (!r.worked) {
        require(r.lateNight == 0 && r.holiday == 0 && r.overtime == 0 && r.overtimeOver60 == 0
                    && r.workedOnFirstDay == 0 && (r.flags & ShortBreak) == 0,
                "figures on a row that is no closed shift", what);
        return;
    }
    checkFigures(r, sheet, what);
}

// Rows in number order (compareNumbers), then time and recording order, and
// each number's rows together.
void checkOrder(const Timesheet& sheet)
{
    const std::vector<TimesheetRow>& rows = sheet.rows;
    std::vector<std::uint32_t> runs; // the number of each run of rows
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // runs records each change of number, so a number appears twice in it if its rows are
        // split.
        if (i == 0 || rows[i - 1].number != rows[i].number)
            runs.push_back(rows[i].number);
        if (i == 0)
            continue;
        const TimesheetRow& a = rows[i - 1];
        const TimesheetRow& b = rows[i];
        const std::string& x = sheet.numbers.text(a.number);
        const std::string& y = sheet.numbers.text(b.number);
        // The order of numbers is that of compareNumbers on their texts, not the table ids.
        const int c = compareNumbers(x, y);
        require(compareNumbers(y, x) == -c, "compareNumbers is not antisymmetric",
                shownBytes(x) + " / " + shownBytes(y));
        // Equal texts under two different ids fail here. Within one number, rows go by (at,
        // order), and ties are allowed.
        require(c < 0
                    || (c == 0 && a.number == b.number
                        && std::pair(a.at, a.order) <= std::pair(b.at, b.order)),
                "rows are not in sortRows order",
                describe(a, sheet.numbers) + "\n" + describe(b, sheet.numbers));
    }
    require(std::set<std::uint32_t>(runs.begin(), runs.end()).size() == runs.size(),
            "a number's rows do not stand together");
    // numbersWithRows must give each number once, in the order of the rows.
    require(numbersWithRows(rows) == runs, "numbersWithRows is not the numbers in the rows' order");
}

// The month totals add up the rows.
void checkTotals(const Timesheet& sheet)
{
    using Month = std::tuple<std::uint32_t, int, int>;
    // Keyed by number and pay month (payMonthOfDay with the closing day), matching how the sheet's
    // totals are keyed.
    std::map<Month, MonthTotal> sums;
    // daysWorked counts distinct dates with a 出勤, open shifts included.
    std::map<Month, std::set<std::int64_t>> shiftDates;
    for (const TimesheetRow& r : sheet.rows) {
        const std::int64_t day = dayOfMinute(r.at);
        const YearMonth ym = payMonthOfDay(day, sheet.settings.closingDay);
        const Month month{r.number, ym.year, ym.month};
        MonthTotal& sum = sums[month];
        if (r.clockIn)
            shiftDates[month].insert(day);
        if (r.worked) {
            sum.worked += *r.worked;
            sum.overtime += r.overtime;
            sum.overtimeOver60 += r.overtimeOver60;
            sum.holiday += r.holiday;
            sum.lateNight += r.lateNight;
        }
        // Any flag at all makes a row count as flagged.
        if (r.flags != 0)
            ++sum.flaggedRows;
        // A row pay cannot be taken from: no worked time, or a break
        // without its other end.
        if (!r.worked || (r.flags & (NoComeBack | NoGoOut)) != 0)
            ++sum.correctionRows;
    }
    // With a 社員名簿, someone on it may have a month of zeros without rows.
    std::size_t empty = 0;
    // A total whose month has no rows must belong to someone on the staff list and be zero
    // throughout.
    for (const MonthTotal& total : sheet.totals) {
        if (sums.count({total.number, total.year, total.month}) != 0)
            continue;
        ++empty;
        require(sheet.staff.employee(total.number) != nullptr,
                "a month total without rows for a number not on the list",
                shownBytes(sheet.numbers.text(total.number)));
        require(total.daysWorked == 0 && total.worked == 0 && total.overtime == 0
                    && total.overtimeOver60 == 0 && total.holiday == 0 && total.lateNight == 0
                    && total.flaggedRows == 0 && total.correctionRows == 0,
                "a month total without rows is not zero");
    }
    // For example, rows in 3 number-months plus 2 all-zero totals for listed people require
    // exactly 5 totals.
    require(sheet.totals.size() == sums.size() + empty, "not one month total per number and month",
            n(static_cast<std::int64_t>(sheet.totals.size())) + " against "
                + n(static_cast<std::int64_t>(sums.size())));
    for (const MonthTotal& total : sheet.totals) {
        const Month at{total.number, total.year, total.month};
        const auto found = sums.find(at);
        if (found == sums.end())
            continue;
        const MonthTotal& sum = found->second;
        require(total.worked == sum.worked && total.overtime == sum.overtime
                    && total.overtimeOver60 == sum.overtimeOver60 && total.holiday == sum.holiday
                    && total.lateNight == sum.lateNight && total.flaggedRows == sum.flaggedRows
                    && total.correctionRows == sum.correctionRows
                    && total.daysWorked == static_cast<int>(shiftDates[at].size()),
                "a month total is not the sum of its rows",
                shownBytes(sheet.numbers.text(total.number)) + " " + n(total.year) + "/"
                    + n(total.month));
    }
}

} // namespace

// The message gives the number's shown bytes, the row's minutes and each figure in order, and 出勤,
// 退勤 and worked time only when they are present.
std::string describe(const TimesheetRow& r, const NumberTable& numbers)
{
    std::string s = shownBytes(numbers.text(r.number)) + " at " + n(r.at) + " order "
        + n(static_cast<std::int64_t>(r.order));
    if (r.clockIn)
        s += " in " + n(*r.clockIn);
    if (r.clockOut)
        s += " out " + n(*r.clockOut);
    if (r.worked)
        s += " worked " + n(*r.worked);
    s += " breaks " + n(r.breaks) + "/" + n(r.breakMinutes) + " night " + n(r.lateNight)
        + " first day " + n(r.workedOnFirstDay) + " holiday " + n(r.holiday) + " overtime "
        + n(r.overtime) + " over 60 " + n(r.overtimeOver60) + " flags " + n(r.flags);
    return s;
}

void checkRows(const Timesheet& sheet)
{
    // Each row's own bounds are checked before the checks that add rows up.
    for (const TimesheetRow& r : sheet.rows)
        checkRow(r, sheet);
    checkOrder(sheet);
    checkLimits(sheet);
    checkTotals(sheet);
    checkAgreementLimits(sheet);

    // Dates and times written as text read back as themselves.
    for (const TimesheetRow& r : sheet.rows) {
        const std::int64_t day = dayOfMinute(r.at);
        // The date and time texts must parse back to the row's own minute.
        const std::optional<LocalDateTime> t = parseStampTime(dateText(day) + " " + timeText(r.at));
        require(t && minuteOfTime(*t) == r.at, "a row's date and time do not read back",
                dateText(day) + " " + timeText(r.at) + " for minute " + n(r.at));
    }
}

} // namespace stampora::fuzz
