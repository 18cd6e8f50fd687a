#pragma once

// Corrections applied to a folder's stamps: the union of its record copies,
// plus each 追加, less each 取消. A pure function on a minimal stamp, so
// that the timesheet and the check can each map their own stamps onto it.
#include "core/record_line.h"
#include "records/corrections/corrections_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace stampora::records {

// A stamp as the corrections see it: its employee number (an id the caller
// gives each number text, such as NumberTable's), its minute (stampMinute)
// and its kind.
struct StampKey {
    std::uint32_t number = 0;
    std::int64_t minute = 0;
    StampKind kind = StampKind::ClockIn;

    bool operator==(const StampKey&) const = default;
    auto operator<=>(const StampKey&) const = default;
};

// A correction read from the file, its number mapped to the caller's id.
struct CorrectionStep {
    CorrectionAction action = CorrectionAction::Add;
    StampKey stamp;
    std::uint32_t line = 0;   // its line in the corrections file
};

// Maps each correction's number text with `idOf` (for instance
// NumberTable::add), keeping the file's order.
template <class IdOf>
std::vector<CorrectionStep> correctionSteps(const std::vector<Correction>& corrections, IdOf&& idOf)
{
    std::vector<CorrectionStep> steps;
    steps.reserve(corrections.size());
    for (const Correction& c : corrections)
        steps.push_back({c.action, {idOf(c.number), c.minute, c.kind}, c.line});
    return steps;
}

struct AddedStamp {
    StampKey stamp;
    std::uint32_t line = 0;   // the 追加's line in the corrections file
};

// What the corrections do to the recorded stamps.
struct AppliedCorrections {
    std::vector<std::size_t> voided;        // indices into the recorded stamps taken away, ascending
    std::vector<AddedStamp> added;          // the 追加 still standing, in file order
    std::vector<std::uint32_t> nothingToVoid; // lines of the 取消 that found no stamp, in file order
};

// Applies `steps` in file order to `recorded` (a folder's stamps, the union
// of its copies, each as many times as it stands there). A 追加 adds its
// stamp. A 取消 takes away one stamp with the same number, minute and kind:
// one added earlier if any stands (the latest), else a recorded one not yet
// taken (the last in `recorded`'s order); with none, its line goes to
// nothingToVoid. So a stamp voided twice leaves the second 取消 with
// nothing, and a 取消 of an added stamp undoes that 追加. Cost: one pass
// over `recorded`, plus the steps.
AppliedCorrections applyCorrections(std::span<const StampKey> recorded,
                                    std::span<const CorrectionStep> steps);

// The stamps after the corrections: `recorded` less the voided ones, in
// their order, then the added ones in theirs.
std::vector<StampKey> correctedStamps(std::span<const StampKey> recorded,
                                      const AppliedCorrections& applied);

// The findings for the 取消 that found nothing, from the corrections read
// from `file` (their lines and bytes).
std::vector<CorrectionFinding> nothingToVoidFindings(const CorrectionsFile& file,
                                                     const AppliedCorrections& applied);

} // namespace stampora::records
