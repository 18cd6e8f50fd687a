/*
 * Places the check's findings against a period and turns the counts into status texts. badLineDays
 * gives each bad line of a copy a day range, taken from a date written in the line itself or from
 * the nearest readable records around it. placeOf compares such a range with the period, and
 * periodFindings tallies all folders' findings together with the sheet's rows that need
 * correction. The two text functions spell the tallies out, joined by "、".
 */
#include "records/finding_period.h"

#include "core/time_texts.h"

#include <algorithm>
#include <cctype>

namespace stampora::records {
namespace {

// The first "YYYY/MM/DD" in a line's shown text that names a real date.
std::optional<std::int64_t> readableDay(const std::string& shown)
{
    constexpr std::size_t length = 10;
    // Tries every 10-character window. A window shaped like "YYYY/MM/DD" that parseStampTime
    // rejects is skipped, and the search moves on by one character.
    for (std::size_t i = 0; i + length <= shown.size(); ++i) {
        const std::string_view part(shown.data() + i, length);
        bool shaped = true;
        for (std::size_t k = 0; k < length && shaped; ++k)
            shaped = k == 4 || k == 7 ? part[k] == '/'
                                      : std::isdigit(static_cast<unsigned char>(part[k])) != 0;
        if (!shaped)
            continue;
        // Appending a midnight time lets the stamp-time parser judge the date; dividing its minute
        // by minutesPerDay gives the day number.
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

std::vector<DateRange> badLineDays(const RecordCopy& copy)
{
    // upper_bound below relies on bad being in ascending line order.
    const std::vector<BadLine>& bad = copy.badLines; // in file order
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
        // next is the first bad line below the stamp, so the stamp sits between bad[j-1] and
        // bad[j]. It may be the record just above bad[j], where the largest line wins, and the
        // record just below bad[j-1], where the smallest line wins.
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
        // A date in the line's own text wins and gives a one-day range. Otherwise an end stays
        // open when no record lies on that side.
        if (const std::optional<std::int64_t> day = readableDay(bad[j].shown))
            days.push_back({day, day});
        else
            days.push_back({above[j].day, below[j].day});
    }
    return days;
}

FindingPlace placeOf(const Finding& finding, const DateRange& period)
{
    // Only CopyLines and MissingCopy return here. Every other kind falls through to the day
    // comparison, where an open end on either side never places a finding outside.
    switch (finding.kind) {
    case FindingKind::CopyLines:
    case FindingKind::MissingCopy:
        return FindingPlace::WholeFile;
    case FindingKind::BadLine:
    case FindingKind::TornLine:
    case FindingKind::LongNumber:
    case FindingKind::Difference:
    // Those not listed have no day: they count as within the period.
    case FindingKind::MoreBadLines:
    case FindingKind::MoreDifferences:
        break;
    }
    // Example: a finding on days 12 to 12 against a period from day 1 to day 10 is After. With no
    // period end, the same finding is InPeriod.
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
            // MoreBadLines and MoreDifferences carry a count instead of standing for one finding,
            // and they always go to the in-period totals. CopyLines is not counted at all.
            const bool in = placeOf(finding, period) == FindingPlace::InPeriod;
            switch (finding.kind) {
            case FindingKind::CopyLines: break;
            case FindingKind::MissingCopy: ++found.missingCopies; break;
            case FindingKind::BadLine:
            case FindingKind::TornLine:
            case FindingKind::LongNumber: ++(in ? found.brokenLines : found.brokenLinesOutside); break;
            case FindingKind::Difference: ++(in ? found.differences : found.differencesOutside); break;
            case FindingKind::MoreBadLines: found.brokenLines += finding.count; break;
            case FindingKind::MoreDifferences: found.differences += finding.count; break;
            }
        }
        // Correction problems count for every folder with a check, whatever their dates.
        found.correctionProblems += folder.check->correctionFindings.size();
    }
    // Without a sheet, rowsToCorrect stays zero.
    if (reading.sheet)
        found.rowsToCorrect = static_cast<std::size_t>(
            std::count_if(reading.sheet->rows.begin(), reading.sheet->rows.end(),
                          [](const TimesheetRow& row) { return needsCorrection(row.flags); }));
    return found;
}

std::string periodVerdictText(const PeriodFindings& found)
{
    // Parts appear only when nonzero, in a fixed order.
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
    // An empty string means nothing outside the figures to report.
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
