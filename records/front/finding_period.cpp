/*
 * Places each finding before, within or after a period, or against a whole file. It also tallies
 * all folders' findings, together with the timesheet rows that need correction, into
 * PeriodFindings for the line on top of the records window.
 */
#include "records/front/finding_period.h"

#include <algorithm>
#include <cctype>

namespace stampora::records {
namespace {

} // namespace

FindingPlace placeOf(const Finding& finding, const DateRange& period)
{
    // A finding with an open end on the near side is never before or after the period. Example:
    // days 3 to 5 against a period starting on day 6 is Before.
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
        // Findings are tallied one at a time, except MoreBadLines and MoreDifferences, which add
        // their count to the in-period totals.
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
        // These count for the whole folder, not only the period.
        found.correctionProblems += folder.check->correctionFindings.size();
    }
    if (reading.sheet)
        found.rowsToCorrect = static_cast<std::size_t>(
            std::count_if(reading.sheet->rows.begin(), reading.sheet->rows.end(),
                          [](const TimesheetRow& row) { return needsCorrection(row.flags); }));
    return found;
}

} // namespace stampora::records
