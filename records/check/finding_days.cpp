#include "records/check/finding_days.h"

#include "core/time_texts.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace stampora::records {
namespace {

// The first "YYYY/MM/DD" in a line's shown text that names a real date.
std::optional<std::int64_t> readableDay(const std::string& shown)
{
    constexpr std::size_t length = 10;
    for (std::size_t i = 0; i + length <= shown.size(); ++i) {
        const std::string_view part(shown.data() + i, length);
        bool shaped = true;
        for (std::size_t k = 0; k < length && shaped; ++k)
            shaped = k == 4 || k == 7 ? part[k] == '/'
                                      : std::isdigit(static_cast<unsigned char>(part[k])) != 0;
        if (!shaped)
            continue;
        if (const std::optional<LocalDateTime> t = parseStampTime(std::string(part) + " 00:00"))
            return stampMinute(*t) / minutesPerDay;
    }
    return std::nullopt;
}

} // namespace

std::vector<DateRange> badLineDays(const RecordCopy& copy)
{
    const std::vector<BadLine>& bad = copy.badLines; // in file order
    if (bad.empty())
        return {}; // no walk over a million records for nothing
    struct Near {
        std::uint32_t line = 0;
        std::optional<std::int64_t> day;
    };
    // The nearest record above and below each bad line. A record lies in
    // the gap before the first bad line past it, and after the one before.
    std::vector<Near> above(bad.size());
    std::vector<Near> below(bad.size());
    for (const Stamp& stamp : *copy.stamps) {
        if (stamp.empty())
            continue;
        const auto next = std::upper_bound(bad.begin(), bad.end(), stamp.line,
                                           [](std::uint32_t line, const BadLine& b) { return line < b.line; });
        const auto j = static_cast<std::size_t>(next - bad.begin());
        if (j < bad.size() && (!above[j].day || stamp.line > above[j].line))
            above[j] = {stamp.line, stamp.day};
        if (j > 0 && (!below[j - 1].day || stamp.line < below[j - 1].line))
            below[j - 1] = {stamp.line, stamp.day};
    }
    // A run of bad lines shares the records around the run.
    for (std::size_t j = 1; j < bad.size(); ++j)
        if (!above[j].day)
            above[j] = above[j - 1];
    for (std::size_t j = bad.size(); j-- > 1;)
        if (!below[j - 1].day)
            below[j - 1] = below[j];
    std::vector<DateRange> days;
    days.reserve(bad.size());
    for (std::size_t j = 0; j < bad.size(); ++j) {
        if (const std::optional<std::int64_t> day = readableDay(bad[j].shown))
            days.push_back({day, day});
        else
            days.push_back({above[j].day, below[j].day});
    }
    return days;
}

} // namespace stampora::records
