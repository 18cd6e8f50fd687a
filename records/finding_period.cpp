#include "records/finding_period.h"

#include "core/time_texts.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace stampora::records {
namespace {

// The first "YYYY/MM/DD" in a line's shown text that names a real date.
std::optional<std::int64_t> readableDay(const std::string& shown)
{
    constexpr std::size_t length = 10;
    for (std::size_t i = 0; i + length <= shown.size(); ++i) {
        const std::string_view part(shown.data() + i, length);
        const bool shaped = std::all_of(part.begin(), part.end(), [&, k = 0](char c) mutable {
            const bool slash = k == 4 || k == 7;
            ++k;
            return slash ? c == '/' : std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        if (!shaped)
            continue;
        if (const std::optional<LocalDateTime> t = parseStampTime(std::string(part) + " 00:00"))
            return stampMinute(*t) / minutesPerDay;
    }
    return std::nullopt;
}

std::string counted(const char* what, std::size_t count)
{
    return std::string(what) + " " + std::to_string(count);
}

void add(std::string& out, const std::string& part)
{
    if (!out.empty())
        out += "、";
    out += part;
}

} // namespace

LineDays::LineDays(const RecordCopy& copy)
{
    // The stamps are in record order; the copy's bad lines need them by line.
    days_.reserve(copy.stamps->size());
    for (const Stamp& stamp : *copy.stamps)
        if (!stamp.empty())
            days_.emplace_back(stamp.line, stamp.day);
    std::sort(days_.begin(), days_.end());
}

DateRange LineDays::around(const BadLine& bad) const
{
    if (const std::optional<std::int64_t> day = readableDay(bad.shown))
        return {day, day};
    DateRange days;
    const auto after = std::lower_bound(days_.begin(), days_.end(),
                                        std::pair<std::uint32_t, std::int64_t>(bad.line, 0),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (after != days_.begin())
        days.from = std::prev(after)->second;
    if (after != days_.end())
        days.to = after->second;
    return days;
}

FindingPlace placeOf(const Finding& finding, const DateRange& period)
{
    switch (finding.kind) {
    case FindingKind::CopyLines:
    case FindingKind::MissingCopy:
        return FindingPlace::WholeFile;
    case FindingKind::BadLine:
    case FindingKind::TornLine:
    case FindingKind::Difference:
        break;
    }
    if (finding.days.from && period.to && *finding.days.from > *period.to)
        return FindingPlace::After;
    if (finding.days.to && period.from && *finding.days.to < *period.from)
        return FindingPlace::Before;
    return FindingPlace::InPeriod;
}

PeriodFindings periodFindings(const TimesheetReading& reading, const DateRange& period)
{
    PeriodFindings found;
    for (const FolderReading& folder : reading.folders) {
        if (!folder.check)
            continue;
        for (const Finding& finding : folder.check->findings) {
            const bool in = placeOf(finding, period) == FindingPlace::InPeriod;
            switch (finding.kind) {
            case FindingKind::CopyLines: break;
            case FindingKind::MissingCopy: ++found.missingCopies; break;
            case FindingKind::BadLine:
            case FindingKind::TornLine: ++(in ? found.brokenLines : found.brokenLinesOutside); break;
            case FindingKind::Difference: ++(in ? found.differences : found.differencesOutside); break;
            }
        }
        found.correctionProblems += folder.check->correctionFindings.size();
    }
    if (reading.sheet)
        found.rowsToCorrect = static_cast<std::size_t>(
            std::count_if(reading.sheet->rows.begin(), reading.sheet->rows.end(),
                          [](const TimesheetRow& row) { return needsCorrection(row.flags); }));
    return found;
}

std::string periodVerdictText(const PeriodFindings& found)
{
    if (!found.touchesFigures())
        return "問題なし（この期間の数字に影響するものはありません）";
    std::string parts;
    if (found.rowsToCorrect > 0)
        add(parts, counted("要修正の行", found.rowsToCorrect));
    if (found.brokenLines > 0)
        add(parts, counted("読めない行", found.brokenLines));
    if (found.correctionProblems > 0)
        add(parts, counted("反映されない打刻修正", found.correctionProblems));
    if (found.differences > 0)
        add(parts, counted("控えの食い違い", found.differences) + "（1 回だけ数えています）");
    return "この期間の数字に関わるもの: " + parts + "　対処は確認を見てください";
}

std::string apartText(const PeriodFindings& found)
{
    if (!found.anythingApart())
        return "";
    std::string parts;
    if (found.brokenLinesOutside > 0)
        add(parts, counted("期間外の読めない行", found.brokenLinesOutside));
    if (found.differencesOutside > 0)
        add(parts, counted("期間外の控えの食い違い", found.differencesOutside));
    if (found.missingCopies > 0)
        add(parts, counted("ない控えのファイル", found.missingCopies));
    return "この期間の数字に影響しないもの: " + parts;
}

} // namespace stampora::records
