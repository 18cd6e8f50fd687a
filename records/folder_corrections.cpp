/*
 * Applies a folder's corrections file to that folder's events, which sit at the tail of a shared
 * event list from index first. Voided stamps are removed in place, keeping the survivors' order,
 * and added stamps are appended with an order from correctionOrder. The voided keys are returned
 * so that markVoidedRows can flag the rows they would have fallen in. checkCorrections runs the
 * same path on one folder alone.
 */
#include "records/folder_corrections.h"

#include "records/calendar.h"

#include <algorithm>

namespace stampora::records {

FolderCorrections correctFolderEvents(const std::filesystem::path& folder, std::size_t folderIndex,
                                      NumberTable& numbers, std::vector<Event>& events,
                                      std::size_t first, FolderFindings& check)
{
    FolderCorrections out;
    out.file = readCorrections(folder);
    check.correctionsFile = out.file.exists;
    check.corrections = out.file.corrections.size();
    for (const CorrectionFinding& finding : out.file.findings)
        check.correctionFindings.push_back(finding);
    // With no corrections the event list is left untouched, but the findings count must still be
    // set.
    if (out.file.corrections.empty()) {
        check.counts.correctionFindings = check.correctionFindings.size();
        return out;
    }

    // recorded[k] matches events[first + k], so a voided index maps back to an event by adding
    // first.
    std::vector<StampKey> recorded;
    recorded.reserve(events.size() - first);
    for (std::size_t i = first; i < events.size(); ++i)
        recorded.push_back({events[i].number, events[i].minute, events[i].kind});
    const std::vector<CorrectionStep> steps = correctionSteps(
        out.file.corrections, [&](const std::string& number) { return numbers.add(number); });
    const AppliedCorrections applied = applyCorrections(recorded, steps);
    // These findings are added before the count is taken, so the count includes them.
    for (CorrectionFinding& finding : nothingToVoidFindings(out.file, applied))
        check.correctionFindings.push_back(std::move(finding));
    check.counts.correctionFindings = check.correctionFindings.size();

    // Taken away in one pass: the voided indices are ascending.
    auto voided = applied.voided.begin();
    std::size_t kept = first;
    for (std::size_t i = first; i < events.size(); ++i) {
        if (voided != applied.voided.end() && *voided == i - first) {
            out.voided.push_back(recorded[i - first]);
            ++voided;
            continue;
        }
        // Each kept event moves down to position kept, and resize then drops the leftover tail.
        events[kept++] = events[i];
    }
    events.resize(kept);
    for (const AddedStamp& added : applied.added)
        events.push_back({added.stamp.minute, added.stamp.number, added.stamp.kind,
                          correctionOrder(folderIndex, added.line)});
    return out;
}

void checkCorrections(const RecordFolder& folder, NumberTable& numbers, FolderFindings& check)
{
    std::vector<Event> events;
    collectEvents(folder, 0, events);
    // The returned FolderCorrections is not kept. Only check, and any numbers added to the table,
    // remain.
    correctFolderEvents(folder.directory, 0, numbers, events, 0, check);
}

void markVoidedRows(std::vector<TimesheetRow>& rows, std::vector<StampKey> voided)
{
    if (voided.empty())
        return;
    // voided is taken by value, so sorting it leaves the caller's list in its order.
    std::sort(voided.begin(), voided.end());
    for (TimesheetRow& row : rows) {
        // The row's date, and past it to its 退勤; a row without its 出勤 or
        // its 退勤 may have lost it, so a day's shift before or after counts.
        const std::int64_t day = row.date() * minutesPerDay;
        // Example: a row on day d with a 出勤 at 09:00 but no 退勤 searches from d's midnight to 09:00
        // the next day (at + 24 h). A row with neither stamp also looks back 24 h from its own
        // stamp.
        const std::int64_t from = row.clockIn ? day : std::min(day, row.at - longestShiftMinutes);
        const std::int64_t to = row.clockOut ? std::max(day + minutesPerDay - 1, *row.clockOut)
            : row.clockIn                    ? std::max(day + minutesPerDay - 1, row.at + longestShiftMinutes)
                                             : day + minutesPerDay - 1;
        // lower_bound on the key {number, from, ClockIn} finds the first voided key at or past it
        // in StampKey's ordering. A match needs the same number and a minute no later than to.
        const auto found = std::lower_bound(voided.begin(), voided.end(),
                                            StampKey{row.number, from, StampKind::ClockIn});
        if (found != voided.end() && found->number == row.number && found->minute <= to)
            row.flags |= Corrected;
    }
}

} // namespace stampora::records
