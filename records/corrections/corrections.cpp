/*
 * Applies a folder's 追加 and 取消 steps to its recorded stamps. applyCorrections walks the steps once
 * in file order and records which recorded indices are voided, which 追加 still stand and which 取消
 * found nothing. correctedStamps then builds the final list from that result.
 * nothingToVoidFindings turns the unmatched lines into findings carrying the correction's text.
 */
#include "records/corrections/corrections.h"

#include "records/base/utf8_text.h"

#include <algorithm>
#include <map>

namespace stampora::records {

AppliedCorrections applyCorrections(std::span<const StampKey> recorded,
                                    std::span<const CorrectionStep> steps)
{
    // Only the stamps a 取消 names can be taken: those alone are looked for
    // among the recorded ones, each with its indices in order.
    std::map<StampKey, std::vector<std::size_t>> voidable;
    // operator[] creates an empty entry for each voided key, so the lookup below stays limited to
    // those keys.
    for (const CorrectionStep& step : steps)
        if (step.action == CorrectionAction::Void)
            voidable[step.stamp];
    if (!voidable.empty())
        for (std::size_t i = 0; i < recorded.size(); ++i)
            if (const auto found = voidable.find(recorded[i]); found != voidable.end())
                found->second.push_back(i);

    AppliedCorrections applied;
    // Indices into applied.added of each stamp's standing 追加, in file order;
    // one voided later is marked undone and dropped at the end.
    std::map<StampKey, std::vector<std::size_t>> standing;
    std::vector<bool> undone;
    for (const CorrectionStep& step : steps) {
        if (step.action == CorrectionAction::Add) {
            // The index is taken before the push, so it points at the entry about to be added.
            standing[step.stamp].push_back(applied.added.size());
            applied.added.push_back({step.stamp, step.line});
            undone.push_back(false);
            continue;
        }
        // A 取消 first undoes the latest standing 追加 of the same stamp, before it touches any
        // recorded stamp.
        if (auto added = standing.find(step.stamp); added != standing.end() && !added->second.empty()) {
            undone[added->second.back()] = true;
            added->second.pop_back();
            continue;
        }
        // Every Void key already has an entry from the first loop, so this never inserts. back()
        // is the last matching recorded index not yet taken.
        std::vector<std::size_t>& left = voidable[step.stamp];
        if (left.empty()) {
            applied.nothingToVoid.push_back(step.line);
            continue;
        }
        applied.voided.push_back(left.back());
        left.pop_back();
    }
    // Compacts in place, keeping the surviving 追加 in file order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < applied.added.size(); ++i)
        if (!undone[i])
            applied.added[kept++] = applied.added[i];
    applied.added.resize(kept);
    // Voids are pushed latest-recorded first. For example, recorded [A,B,A] with 取消 A twice pushes
    // 2 then 0, which sorts to [0,2]; a third 取消 A would go to nothingToVoid.
    std::sort(applied.voided.begin(), applied.voided.end());
    return applied;
}

std::vector<StampKey> correctedStamps(std::span<const StampKey> recorded,
                                      const AppliedCorrections& applied)
{
    std::vector<StampKey> stamps;
    stamps.reserve(recorded.size() + applied.added.size());
    // A single cursor works because voided is ascending and holds no index twice, since each index
    // is popped from its list once.
    auto voided = applied.voided.begin();
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        if (voided != applied.voided.end() && *voided == i) {
            ++voided;
            continue;
        }
        stamps.push_back(recorded[i]);
    }
    for (const AddedStamp& added : applied.added)
        stamps.push_back(added.stamp);
    return stamps;
}

std::vector<CorrectionFinding> nothingToVoidFindings(const CorrectionsFile& file,
                                                     const AppliedCorrections& applied)
{
    std::vector<CorrectionFinding> findings;
    // If no read correction has that line, the finding carries empty text.
    for (const std::uint32_t line : applied.nothingToVoid) {
        const auto c = std::find_if(file.corrections.begin(), file.corrections.end(),
                                    [line](const Correction& each) { return each.line == line; });
        findings.push_back({file.path, line, CorrectionFault::NothingToVoid, -1,
                            c == file.corrections.end() ? std::string() : shownUtf8(c->text)});
    }
    return findings;
}

} // namespace stampora::records
