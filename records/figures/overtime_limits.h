#pragma once

// The limits that an agreement on overtime and holiday work (36協定) leaves
// an employer, counted per employee over pay months: the month's overtime
// beyond 45 h and the agreement year's beyond 360 h (art. 36 para. 4), and,
// with a special clause, the year's beyond 720 h and more than six months
// beyond 45 h (para. 5); whatever the agreement, a month's overtime plus
// legal-day-off work of 100 h or more, or its average beyond 80 h over any
// 2 to 6 months in a row (para. 6). Exactly at a line is within it, but for
// the 100 h line, which must stay below 100 h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stampora::records {

struct AgreementSettings {
    int startMonth = 4;          // the pay month (1 to 12) the agreement year starts with
    bool specialClause = false;  // 特別条項: beyond 45 h in up to six months, 720 h a year

    bool operator==(const AgreementSettings&) const = default;
};

// The lines a month crosses; a month may cross several.
enum LimitFlag : unsigned {
    MonthOver45 = 1u << 0,        // 月45時間超 (without a special clause)
    YearOver360 = 1u << 1,        // 年360時間超 (without a special clause)
    YearOver720 = 1u << 2,        // 年720時間超 (with a special clause)
    SeventhMonthOver45 = 1u << 3, // 45時間超7回目 (with a special clause)
    Month100 = 1u << 4,           // 月100時間以上
    AverageOver80 = 1u << 5,      // 平均80時間超
};

// One employee's pay month, in minutes.
struct LimitFigures {
    std::int64_t overtime = 0;            // 時間外
    std::int64_t holiday = 0;             // 休日: work on the legal day off
    std::int64_t overtimeAndHoliday = 0;  // 時間外+休日
    // 平均（2〜6か月）: the largest average of 時間外+休日 over the 2 to 6
    // months ending with this one, rounded up to the minute so that it shows
    // past 80:00 exactly when it is; none before the records cover 2 months.
    std::optional<std::int64_t> average;
    std::int64_t yearToDate = 0;          // 年度累計: 時間外 since the agreement year began
    int monthsOver45 = 0;                 // 45時間超の回数: this agreement year's, this month included
    unsigned crossed = 0;                 // LimitFlag
    // At 80 % or more of a monthly line without crossing it: 36 h of 45
    // (without a special clause), or 80 h of 100.
    bool near = false;
};

// "月45時間超、月100時間以上"; empty when nothing is crossed.
std::string limitText(unsigned crossed);

// Every employee's monthly 時間外 and 休日 over the months the records
// cover, from which any month's figures are worked out when asked for:
// only the months with work are kept, so records over many years cost what
// their work costs.
class MonthlyLimits {
public:
    // Adds a shift's figures to its employee's pay month (monthIndex).
    void add(std::uint32_t number, std::int64_t month, std::int64_t overtime, std::int64_t holiday);
    // Marks a month as one the records cover, worked in or not.
    void cover(std::int64_t month);
    // Once everything is added, before asking: a timesheet is then only
    // read, from any thread.
    void finish();

    // The month's figures; nothing for a month outside those the records
    // cover (before their first month or after their last).
    std::optional<LimitFigures> at(std::uint32_t number, std::int64_t month,
                                   const AgreementSettings& agreement) const;

    std::optional<std::int64_t> firstMonth() const { return first_; }
    std::optional<std::int64_t> lastMonth() const { return last_; }

private:
    struct Sum {
        std::uint32_t number = 0;
        std::int64_t month = 0;
        std::int64_t overtime = 0;
        std::int64_t holiday = 0;
    };
    const Sum* find(std::uint32_t number, std::int64_t month) const;

    std::vector<Sum> sums_;   // by number and month once finished
    bool sorted_ = true;
    std::optional<std::int64_t> first_;
    std::optional<std::int64_t> last_;
};

} // namespace stampora::records
