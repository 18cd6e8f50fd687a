/*
 * Collects each employee's monthly overtime and legal-day-off minutes, and works out the 36協定
 * figures of a covered month when asked. add appends a Sum or merges into the last one, and notes
 * when the order by number and month breaks. finish restores that order with one sort and a merge.
 * at answers only after that, finding months by binary search and deriving the rolling average,
 * year-to-date overtime and the lines crossed. limitText turns the crossed flags into the words
 * shown.
 */
#include "records/figures/overtime_limits.h"

#include "records/base/calendar.h"

#include <algorithm>
#include <tuple>

namespace stampora::records {
namespace {

constexpr std::int64_t hours(std::int64_t h) { return h * 60; }

constexpr std::int64_t monthLine = hours(45);
constexpr std::int64_t yearLine = hours(360);
constexpr std::int64_t specialYearLine = hours(720);
constexpr int specialMonthsAllowed = 6;
constexpr std::int64_t hundredLine = hours(100);
constexpr std::int64_t averageLine = hours(80);
constexpr int averageShortest = 2;
constexpr int averageLongest = 6;

// The first month of the agreement year that holds `month`.
std::int64_t agreementYearStart(std::int64_t month, int startMonth)
{
    // With monthOfIndex giving 2 and startMonth 4, back is (2 - 4 + 12) % 12 = 10, so the year
    // started ten months earlier.
    const std::int64_t back = (monthOfIndex(month) - startMonth + 12) % 12;
    return month - back;
}

} // namespace

std::string limitText(unsigned crossed)
{
    static constexpr std::pair<LimitFlag, const char*> words[] = {
        {MonthOver45, "月45時間超"},       {YearOver360, "年360時間超"},
        {YearOver720, "年720時間超"},      {SeventhMonthOver45, "45時間超7回目"},
        {Month100, "月100時間以上"},       {AverageOver80, "平均80時間超"},
    };
    std::string text;
    // Each crossed flag adds its word in the table's order, joined by 、. A bit not in the table
    // adds nothing.
    for (const auto& [flag, word] : words) {
        if (!(crossed & flag))
            continue;
        if (!text.empty())
            text += "、";
        text += word;
    }
    return text;
}

void MonthlyLimits::add(std::uint32_t number, std::int64_t month, std::int64_t overtime,
                        std::int64_t holiday)
{
    // Every added month also counts as covered, so first_ and last_ span the worked months as well
    // as those marked by cover alone.
    cover(month);
    // Successive shifts of one number and month fold into the last Sum. sorted_ drops only when a
    // smaller key follows, so input already in order needs no sort in finish.
    if (!sums_.empty() && sums_.back().number == number && sums_.back().month == month) {
        sums_.back().overtime += overtime;
        sums_.back().holiday += holiday;
        return;
    }
    if (!sums_.empty()
        && std::tie(number, month) < std::tie(sums_.back().number, sums_.back().month))
        sorted_ = false;
    sums_.push_back({number, month, overtime, holiday});
}

void MonthlyLimits::cover(std::int64_t month)
{
    first_ = first_ ? std::min(*first_, month) : month;
    last_ = last_ ? std::max(*last_, month) : month;
}

void MonthlyLimits::finish()
{
    if (sorted_)
        return;
    // Rows come number by number in time order, but numbers in the order
    // people read them, not of their ids: one sort of the months, equal
    // keys merged.
    std::stable_sort(sums_.begin(), sums_.end(), [](const Sum& a, const Sum& b) {
        return std::tie(a.number, a.month) < std::tie(b.number, b.month);
    });
    // Once sorted, equal keys sit together, so one pass folds each run into the single Sum that
    // find expects.
    std::vector<Sum> merged;
    for (const Sum& sum : sums_) {
        if (!merged.empty() && merged.back().number == sum.number && merged.back().month == sum.month) {
            merged.back().overtime += sum.overtime;
            merged.back().holiday += sum.holiday;
        } else {
            merged.push_back(sum);
        }
    }
    sums_ = std::move(merged);
    sorted_ = true;
}

const MonthlyLimits::Sum* MonthlyLimits::find(std::uint32_t number, std::int64_t month) const
{
    // This binary search needs sums_ ordered by number, then month. at guarantees that by
    // answering nothing until finish has run.
    const auto at = std::lower_bound(sums_.begin(), sums_.end(), std::tie(number, month),
                                     [](const Sum& sum, const std::tuple<std::uint32_t&, std::int64_t&>& key) {
                                         return std::tie(sum.number, sum.month) < key;
                                     });
    return at != sums_.end() && at->number == number && at->month == month ? &*at : nullptr;
}

std::optional<LimitFigures> MonthlyLimits::at(std::uint32_t number, std::int64_t month,
                                              const AgreementSettings& agreement) const
{
    if (!first_ || month < *first_ || month > *last_ || !sorted_)
        return std::nullopt;
    const auto both = [&](std::int64_t m) {
        const Sum* sum = find(number, m);
        return sum ? sum->overtime + sum->holiday : 0;
    };
    LimitFigures out;
    if (const Sum* sum = find(number, month)) {
        out.overtime = sum->overtime;
        out.holiday = sum->holiday;
    }
    out.overtimeAndHoliday = out.overtime + out.holiday;

    // The largest average, compared exactly as total / months.
    std::int64_t total = out.overtimeAndHoliday;
    std::int64_t bestTotal = 0;
    int bestMonths = 0;
    // Windows grow one month back at a time, from 2 to 6 months, and stop at the first covered
    // month; months with no Sum count as zero. Comparing total * bestMonths with bestTotal *
    // months picks the larger average without dividing. For example, 170 h over 2 months beats 240
    // h over 3, because 240 * 2 = 480 is not more than 170 * 3 = 510.
    for (int months = averageShortest; months <= averageLongest; ++months) {
        const std::int64_t earliest = month - months + 1;
        if (earliest < *first_)
            break;
        total += both(earliest);
        if (bestMonths == 0 || total * bestMonths > bestTotal * months) {
            bestTotal = total;
            bestMonths = months;
        }
    }
    if (bestMonths > 0)
        out.average = (bestTotal + bestMonths - 1) / bestMonths;

    // The year runs from the agreement year's first month, or from the first covered month if that
    // is later, up to this month. monthsOver45 includes this month when it is past 45 h.
    for (std::int64_t m = std::max(agreementYearStart(month, agreement.startMonth), *first_); m <= month; ++m) {
        const Sum* sum = find(number, m);
        const std::int64_t overtime = sum ? sum->overtime : 0;
        out.yearToDate += overtime;
        if (overtime > monthLine)
            ++out.monthsOver45;
    }

    // Exactly 45 h stays within the line. With a special clause, a month past 45 h is flagged only
    // once it is the seventh such month in the agreement year.
    const bool over45 = out.overtime > monthLine;
    if (!agreement.specialClause) {
        if (over45)
            out.crossed |= MonthOver45;
        if (out.yearToDate > yearLine)
            out.crossed |= YearOver360;
    } else {
        if (out.yearToDate > specialYearLine)
            out.crossed |= YearOver720;
        if (over45 && out.monthsOver45 > specialMonthsAllowed)
            out.crossed |= SeventhMonthOver45;
    }
    // Unlike the other lines, 100 h is crossed at the line itself.
    if (out.overtimeAndHoliday >= hundredLine)
        out.crossed |= Month100;
    if (bestMonths > 0 && bestTotal > averageLine * bestMonths)
        out.crossed |= AverageOver80;

    // The 80 % test is done in integers: overtime * 5 >= 45 h * 4 means at least 36 h, and the 100
    // h line is near from 80 h up to just below 100 h.
    const bool nearMonthLine = !agreement.specialClause && !over45 && out.overtime * 5 >= monthLine * 4;
    const bool nearHundred = out.overtimeAndHoliday < hundredLine && out.overtimeAndHoliday * 5 >= hundredLine * 4;
    out.near = nearMonthLine || nearHundred;
    return out;
}

} // namespace stampora::records
