#include "records/front/folder_corrections.h"

#include "records/base/calendar.h"

#include <algorithm>
#include <tuple>

namespace stampora::records {
namespace {

// The minutes a 取消 names: a flag per minute over their span, or, should
// a hand-made date stretch it over centuries, a search of them sorted.
class NamedMinutes {
public:
    explicit NamedMinutes(const std::vector<CorrectionStep>& steps)
    {
        for (const CorrectionStep& step : steps)
            if (step.action == CorrectionAction::Void)
                sorted_.push_back(step.stamp.minute);
        std::sort(sorted_.begin(), sorted_.end());
        if (sorted_.empty())
            return;
        low_ = sorted_.front();
        const std::int64_t span = sorted_.back() - low_ + 1;
        constexpr std::int64_t longestFlagged = std::int64_t{1} << 24; // some 30 years
        if (span > longestFlagged)
            return;
        flags_.resize(static_cast<std::size_t>(span));
        for (const std::int64_t minute : sorted_)
            flags_[static_cast<std::size_t>(minute - low_)] = true;
    }

    bool empty() const { return sorted_.empty(); }

    bool contains(std::int64_t minute) const
    {
        if (flags_.empty())
            return std::binary_search(sorted_.begin(), sorted_.end(), minute);
        const std::int64_t offset = minute - low_;
        return offset >= 0 && offset < static_cast<std::int64_t>(flags_.size())
            && flags_[static_cast<std::size_t>(offset)];
    }

private:
    std::vector<std::int64_t> sorted_;
    std::int64_t low_ = 0;
    std::vector<bool> flags_;
};

} // namespace

FolderCorrections correctFolderEvents(const std::filesystem::path& folder, std::size_t folderIndex,
                                      NumberTable& numbers, std::vector<Event>& events,
                                      std::size_t first, FolderFindings& check,
                                      const LockWaiting& wait)
{
    return applyFolderCorrections(readCorrections(folder, wait), folderIndex, numbers, events, first,
                                  check);
}

FolderCorrections applyFolderCorrections(CorrectionsFile file, std::size_t folderIndex,
                                         NumberTable& numbers, std::vector<Event>& events,
                                         std::size_t first, FolderFindings& check)
{
    FolderCorrections out;
    out.file = std::move(file);
    check.correctionsFile = out.file.exists;
    check.corrections = out.file.corrections.size();
    for (const CorrectionFinding& finding : out.file.findings)
        check.correctionFindings.push_back(finding);
    if (out.file.corrections.empty()) {
        check.counts.correctionFindings = check.correctionFindings.size();
        return out;
    }

    const std::vector<CorrectionStep> steps = correctionSteps(
        out.file.corrections, [&](const std::string& number) { return numbers.add(number); });
    // Only the recorded stamps a 取消 names can be taken away: those alone,
    // in their order, go to applyCorrections, found by a map of the minutes
    // named rather than a lookup for each of a million stamps.
    std::vector<std::size_t> candidates;
    std::vector<StampKey> recorded;
    if (const NamedMinutes named(steps); !named.empty()) {
        for (std::size_t i = first; i < events.size(); ++i) {
            if (!named.contains(events[i].minute))
                continue;
            candidates.push_back(i);
            recorded.push_back({events[i].number, events[i].minute, events[i].kind});
        }
    }
    const AppliedCorrections applied = applyCorrections(recorded, steps);
    for (CorrectionFinding& finding : nothingToVoidFindings(out.file, applied))
        check.correctionFindings.push_back(std::move(finding));
    check.counts.correctionFindings = check.correctionFindings.size();

    // Taken away in one pass from the first: the voided indices ascend.
    std::size_t kept = first;
    if (!applied.voided.empty()) {
        auto voided = applied.voided.begin();
        kept = candidates[*voided];
        for (std::size_t i = kept; i < events.size(); ++i) {
            if (voided != applied.voided.end() && candidates[*voided] == i) {
                out.voided.push_back(recorded[*voided]);
                ++voided;
                continue;
            }
            events[kept++] = events[i];
        }
    } else {
        kept = events.size();
    }
    events.resize(kept);
    // In the order sortEvents wants them, the added stamps are one more run
    // to merge; in file order, each could start a run of its own.
    const std::size_t firstAdded = events.size();
    for (const AddedStamp& added : applied.added)
        events.push_back({added.stamp.minute, added.stamp.number, added.stamp.kind,
                          correctionOrder(folderIndex, added.line)});
    std::sort(events.begin() + static_cast<std::ptrdiff_t>(firstAdded), events.end(),
              [](const Event& a, const Event& b) {
                  return std::tie(a.number, a.minute, a.order) < std::tie(b.number, b.minute, b.order);
              });
    return out;
}

void checkCorrections(const RecordFolder& folder, NumberTable& numbers, FolderFindings& check,
                      const LockWaiting& wait)
{
    std::vector<Event> events;
    collectEvents(folder, 0, events);
    correctFolderEvents(folder.directory, 0, numbers, events, 0, check, wait);
}

void markVoidedRows(std::vector<TimesheetRow>& rows, std::vector<StampKey> voided)
{
    if (voided.empty())
        return;
    std::sort(voided.begin(), voided.end());
    for (TimesheetRow& row : rows) {
        // The row's date, and past it to its 退勤; a row without its 出勤 or
        // its 退勤 may have lost it, so a day's shift before or after counts.
        const std::int64_t day = row.date() * minutesPerDay;
        const std::int64_t from = row.clockIn ? day : std::min(day, row.at - longestShiftMinutes);
        const std::int64_t to = row.clockOut ? std::max(day + minutesPerDay - 1, *row.clockOut)
            : row.clockIn                    ? std::max(day + minutesPerDay - 1, row.at + longestShiftMinutes)
                                             : day + minutesPerDay - 1;
        const auto found = std::lower_bound(voided.begin(), voided.end(),
                                            StampKey{row.number, from, StampKind::ClockIn});
        if (found != voided.end() && found->number == row.number && found->minute <= to)
            row.flags |= Corrected;
    }
}

} // namespace stampora::records
