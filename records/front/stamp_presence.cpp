/*
 * Answers whether a folder, with corrections applied, holds a given stamp. The folder is read, its
 * events collected as folder 0, a corrections file applied as the timesheet would apply it, and
 * the list searched from the start. missingVoid plays a batch of lines over that list in order, so
 * each 取消 needs a stamp of its own. voidsMustBeHeld wraps missingVoid as the decision
 * appendCorrections asks, given the file as it stands under its lock.
 */
#include "records/front/stamp_presence.h"

#include "records/base/calendar.h"
#include "records/front/folder_corrections.h"
#include "records/reading/events.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include "core/time_texts.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace stampora::records {
namespace {

// The folder's stamps, as a timesheet would take them with `corrections`.
std::vector<Event> correctedEvents(const std::filesystem::path& folder, NumberTable& numbers,
                                   CorrectionsFile corrections, const LockWaiting& locks)
{
    const RecordFolder records = readFolder(folder, numbers, locks);
    std::vector<Event> events;
    collectEvents(records, 0, events);
    // The findings are not needed here; only the corrected events are.
    FolderFindings unused;
    applyFolderCorrections(std::move(corrections), 0, numbers, events, 0, unused);
    return events;
}

struct NamedStamp {
    std::uint32_t number = 0;
    std::int64_t minute = 0;
    StampKind kind = StampKind::ClockIn;
};

std::optional<NamedStamp> stampOf(NumberTable& numbers, const StampRecord& stamp)
{
    // No stamp when the time or the status does not parse. An unknown number is added to the
    // table, gets a new id and so matches no event.
    const std::optional<LocalDateTime> at = parseStampTime(stamp.stampedAt);
    const std::optional<StampKind> kind = stampKindOf(stamp.status);
    if (!at || !kind)
        return std::nullopt;
    return NamedStamp{numbers.add(stamp.number), stampMinute(*at), *kind};
}

// The first match from the start, so equal stamps are found, and erased, one at a time.
std::vector<Event>::iterator find(std::vector<Event>& events, const NamedStamp& stamp)
{
    return std::find_if(events.begin(), events.end(), [&](const Event& e) {
        return e.number == stamp.number && e.minute == stamp.minute && e.kind == stamp.kind;
    });
}

} // namespace

bool folderHoldsStamp(const std::filesystem::path& folder, const std::string& number,
                      const std::string& time, const std::string& status,
                      const LockWaiting& locks)
{
    // Checked first, so the stamp built below always parses and can be dereferenced.
    if (!parseStampTime(time) || !stampKindOf(status))
        return false;
    NumberTable numbers;
    std::vector<Event> events = correctedEvents(folder, numbers, readCorrections(folder, locks), locks);
    return find(events, *stampOf(numbers, {number, time, status})) != events.end();
}

std::string missingVoid(const std::filesystem::path& folder, const std::vector<CorrectionLine>& lines,
                        const CorrectionsFile& now, const LockWaiting& locks)
{
    // A batch with no 取消 has nothing to find, so the folder is not read at all.
    if (std::none_of(lines.begin(), lines.end(),
                     [](const CorrectionLine& l) { return l.action == CorrectionAction::Void; }))
        return {};
    NumberTable numbers;
    std::vector<Event> events = correctedEvents(folder, numbers, now, locks);
    // In the batch's order, as applyCorrections takes lines: a stamp voided
    // twice must stand twice.
    for (const CorrectionLine& line : lines) {
        const std::optional<NamedStamp> stamp = stampOf(numbers, line.stamp);
        const auto held = stamp ? find(events, *stamp) : events.end();
        // An added stamp takes order 0. Only its number, minute and kind matter to a later 取消 in
        // the same batch.
        if (line.action == CorrectionAction::Add && stamp)
            events.push_back({stamp->minute, stamp->number, stamp->kind, 0});
        else if (line.action == CorrectionAction::Void && held != events.end())
            events.erase(held);
        else if (line.action == CorrectionAction::Void)
            return folder.string() + ": 取り消す打刻がありません（" + line.stamp.number + " "
                + line.stamp.stampedAt + " " + line.stamp.status + "）。何も書き込んでいません";
    }
    return {};
}

AppendDecision voidsMustBeHeld(const std::filesystem::path& folder,
                               const std::vector<CorrectionLine>& lines, const LockWaiting& locks)
{
    // `folder` and `lines` are copied into the decision, but `locks` is held by reference and must
    // outlive it.
    return [folder, lines, &locks](const CorrectionsFile& now) {
        return missingVoid(folder, lines, now, locks);
    };
}

} // namespace stampora::records
