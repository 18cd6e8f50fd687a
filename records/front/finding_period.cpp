#include "records/front/finding_period.h"

#include <algorithm>
#include <cctype>

namespace stampora::records {
namespace {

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

FindingPlace placeOf(const Finding& finding, const DateRange& period)
{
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
            case FindingKind::TornLine:
            case FindingKind::LongNumber: ++(in ? found.brokenLines : found.brokenLinesOutside); break;
            case FindingKind::Difference: ++(in ? found.differences : found.differencesOutside); break;
            case FindingKind::MoreBadLines: found.brokenLines += finding.count; break;
            case FindingKind::MoreDifferences: found.differences += finding.count; break;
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
