#include "records/reading/events.h"

#include "records/check/check.h"
#include "records/base/large_blocks.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <tuple>

namespace stampora::records {
namespace {

std::uint64_t recordingOrder(std::size_t folder, std::size_t copy, std::uint32_t line)
{
    return (std::uint64_t{folder} << 34) | (std::uint64_t{copy} << 32) | line;
}

// Sorts what is made of a few runs already in order, as the records of a
// few folders appended one after another are: the runs are merged, or the
// whole sorted when there are many.
template <class It, class Less>
void sortRuns(It first, It last, Less less)
{
    constexpr std::size_t mostRuns = 32;
    std::vector<It> bounds{first};
    for (It i = first; i != last && std::next(i) != last; ++i) {
        if (!less(*std::next(i), *i))
            continue;
        bounds.push_back(std::next(i));
        if (bounds.size() > mostRuns) {
            std::sort(first, last, less);
            return;
        }
    }
    bounds.push_back(last);
    while (bounds.size() > 2) {
        std::vector<It> merged{bounds.front()};
        std::size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            std::inplace_merge(bounds[r], bounds[r + 1], bounds[r + 2], less);
            merged.push_back(bounds[r + 2]);
        }
        if (r + 1 < bounds.size())
            merged.push_back(bounds.back());
        bounds.swap(merged);
    }
}

} // namespace

void collectEvents(const RecordFolder& folder, std::size_t folderIndex, std::vector<Event>& events)
{
    std::size_t most = 0;
    for (const RecordCopy& copy : folder.copies)
        most = std::max(most, copy.stamps->size());
    reserveLarge(events, events.size() + most);

    // Copies that hold the same bytes share one list of stamps, and the
    // first of them gives every record.
    const auto first = std::find_if(folder.copies.begin(), folder.copies.end(),
                                    [](const RecordCopy& c) { return !c.stamps->empty(); });
    if (first == folder.copies.end())
        return;
    if (std::all_of(folder.copies.begin(), folder.copies.end(), [&](const RecordCopy& c) {
            return c.stamps->empty() || c.stamps == first->stamps;
        })) {
        const auto c = static_cast<std::size_t>(first - folder.copies.begin());
        for (const Stamp& s : *first->stamps)
            if (!s.empty())
                events.push_back({s.minute(), s.number, *s.kind, recordingOrder(folderIndex, c, s.line)});
        return;
    }

    forEachRecord(folder, [&](const std::array<std::span<const Stamp>, 3>& held) {
        std::size_t taken = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            if (held[c].size() <= taken)
                continue;
            if (held[c].front().empty())
                return;
            // The copy's occurrences beyond those the earlier copies already
            // gave: the last ones, since a copy that missed a record missed
            // it at the time it was made.
            for (std::size_t i = taken; i < held[c].size(); ++i) {
                const Stamp& s = held[c][i];
                events.push_back({s.minute(), s.number, *s.kind,
                                  recordingOrder(folderIndex, c, s.line)});
            }
            taken = held[c].size();
        }
    });
}

void sortEvents(std::vector<Event>& events)
{
    const auto before = [](const Event& a, const Event& b) {
        return std::tie(a.number, a.minute, a.order) < std::tie(b.number, b.minute, b.order);
    };
    // The stamps of one minute come by kind: put in recording order first,
    // which leaves each folder one run in order.
    for (auto first = events.begin(); first != events.end();) {
        auto last = std::next(first);
        while (last != events.end() && last->number == first->number
               && last->minute == first->minute)
            ++last;
        if (last - first > 1 && !std::is_sorted(first, last, before))
            std::sort(first, last, before);
        first = last;
    }
    sortRuns(events.begin(), events.end(), before);
}

} // namespace stampora::records
