/*
 * Checks each month total's 36協定 figures in two passes. The first pass holds whatever the period:
 * a pay month that has rows must carry figures, and the figures must agree among themselves. With
 * no range set, the second pass sums each number's worked rows into per-month Sums. expectedOf
 * then rebuilds the agreement year's total, the months over 45 hours and the largest 2-to-6-month
 * average by the law's words, and crossedWords turns these into the expected 上限 text. No sum or
 * average reaches back before the earliest pay month of any row.
 */
#include "fuzz/oracles/agreement_limits.h"

#include "fuzz/oracles/calendar.h"
#include "fuzz/require.h"
#include "records/reading/record_copies.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace stampora::fuzz {
namespace {

using namespace records;

// Figures are in minutes, so 45 * hour is 2700 and 80 * hour is 4800.
constexpr std::int64_t hour = 60;

struct Sums {
    std::int64_t overtime = 0;
    std::int64_t holiday = 0;
};

using Key = std::pair<std::uint32_t, std::int64_t>; // number, months since year 0

// Month index from year 0: 2003/02 gives 2003 * 12 + 1 = 24037, so consecutive months differ by
// one and index % 12 + 1 is the month of the year.
std::int64_t monthsOf(const YearMonth& ym) { return std::int64_t{ym.year} * 12 + ym.month - 1; }

// What the law's words make of one month, from the months' sums.
struct Expected {
    std::int64_t yearToDate = 0;
    int over45 = 0;
    std::optional<std::int64_t> averageCeiling;
    bool averageOver80 = false;
};

Expected expectedOf(const std::map<Key, Sums>& sums, std::uint32_t number, std::int64_t month,
                    std::int64_t first, const AgreementSettings& agreement)
{
    const auto at = [&](std::int64_t m) {
        const auto found = sums.find({number, m});
        return found == sums.end() ? Sums{} : found->second;
    };
    Expected e;
    // The agreement year: back to the latest month whose month of the year
    // is the first one.
    std::int64_t start = month;
    // Example: with startMonth 4 and month 2003/02 (24037), this steps back to 2002/04 (24027),
    // where 24027 % 12 + 1 is 4.
    while ((start % 12) + 1 != agreement.startMonth)
        --start;
    // Clamped to the first month with rows, so a year that began before the records counts only
    // the months shown.
    for (std::int64_t m = std::max(start, first); m <= month; ++m) {
        e.yearToDate += at(m).overtime;
        e.over45 += at(m).overtime > 45 * hour ? 1 : 0;
    }
    double best = -1;
    for (int span = 2; span <= 6 && month - span + 1 >= first; ++span) {
        std::int64_t total = 0;
        for (std::int64_t m = month - span + 1; m <= month; ++m)
            total += at(m).overtime + at(m).holiday;
        // Comparing the total against 80 * hour * span keeps the test exact in integers: 9600
        // minutes over two months is not over.
        e.averageOver80 = e.averageOver80 || total > 80 * hour * span;
        const double average = static_cast<double>(total) / span;
        // Strictly greater, so on equal averages the shortest span is kept, and its rounded-up
        // integer average is the figure to match; for example, 9601 minutes over 2 months gives
        // 4801.
        if (average > best) {
            best = average;
            e.averageCeiling = (total + span - 1) / span;
        }
    }
    return e;
}

// Gives each crossed limit's word in a fixed order, joined by 、. Without the special clause, 45 a
// month and 360 a year apply. With it, 720 a year and a seventh month over 45 apply.
std::string crossedWords(const LimitFigures& f, const Expected& e, const AgreementSettings& agreement)
{
    std::string words;
    const auto add = [&](bool crossed, const char* word) {
        if (!crossed)
            return;
        if (!words.empty())
            words += "、";
        words += word;
    };
    const bool over45 = f.overtime > 45 * hour;
    add(!agreement.specialClause && over45, "月45時間超");
    add(!agreement.specialClause && e.yearToDate > 360 * hour, "年360時間超");
    add(agreement.specialClause && e.yearToDate > 720 * hour, "年720時間超");
    // Crossed only in a month that is itself over 45 hours, and only when it is at least the
    // seventh such month of the agreement year.
    add(agreement.specialClause && over45 && e.over45 >= 7, "45時間超7回目");
    add(f.overtime + f.holiday >= 100 * hour, "月100時間以上");
    add(e.averageOver80, "平均80時間超");
    return words;
}

} // namespace

void checkAgreementLimits(const Timesheet& sheet)
{
    const AgreementSettings& agreement = sheet.settings.agreement;
    // A month with rows lies within the records' months; a zero month of
    // someone on a 社員名簿 may lie outside them.
    std::set<Key> withRows;
    for (const TimesheetRow& r : sheet.rows)
        withRows.insert({r.number, monthsOf(payMonthOfDay(dayOfMinute(r.at), sheet.settings.closingDay))});
    for (const MonthTotal& total : sheet.totals) {
        const Key key{total.number, std::int64_t{total.year} * 12 + total.month - 1};
        require(total.limits.has_value() || withRows.count(key) == 0,
                "a month total with rows has no 36協定 figures");
        if (!total.limits)
            continue;
        const LimitFigures& f = *total.limits;
        require(f.overtimeAndHoliday == f.overtime + f.holiday && f.monthsOver45 <= 12
                    && f.yearToDate >= f.overtime && (!f.average || *f.average >= 0),
                "a month's 36協定 figures do not hold together",
                shownBytes(sheet.numbers.text(total.number)));
    }
    // With a from or to date, the rows may not cover earlier months or whole agreement years, so
    // sums built from them would be incomplete.
    if (sheet.range.from || sheet.range.to)
        return;

    std::map<Key, Sums> sums;
    std::optional<std::int64_t> first;
    for (const TimesheetRow& r : sheet.rows) {
        const std::int64_t month =
            monthsOf(payMonthOfDay(dayOfMinute(r.at), sheet.settings.closingDay));
        first = std::min(first.value_or(month), month);
        if (r.worked) {
            sums[{r.number, month}].overtime += r.overtime;
            sums[{r.number, month}].holiday += r.holiday;
        }
    }
    for (const MonthTotal& total : sheet.totals) {
        if (!total.limits)
            continue;
        const std::int64_t month = std::int64_t{total.year} * 12 + total.month - 1;
        const LimitFigures& f = *total.limits;
        const Sums own = sums.count({total.number, month}) ? sums.at({total.number, month}) : Sums{};
        const Expected e = expectedOf(sums, total.number, month, *first, agreement);
        const std::string where = shownBytes(sheet.numbers.text(total.number)) + " " + n(total.year) + "/"
            + n(total.month);
        require(f.overtime == own.overtime && f.holiday == own.holiday,
                "a month's 36協定 時間外 or 休日 is not its rows'", where);
        require(f.yearToDate == e.yearToDate && f.monthsOver45 == e.over45,
                "a month's 年度累計 or 45時間超の回数 is not the agreement year's", where);
        require(f.average == e.averageCeiling, "a month's 平均（2〜6か月） is not the largest average",
                where + ": " + n(f.average.value_or(-1)) + " against " + n(e.averageCeiling.value_or(-1)));
        require(limitText(f.crossed) == crossedWords(f, e, agreement),
                "a month's 上限 is not the lines it crosses", where + ": " + limitText(f.crossed));
    }
}

} // namespace stampora::fuzz
