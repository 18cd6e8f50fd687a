/*
 * Checks the events collected from the folder against the Holdings the plain readings built. Each
 * event becomes a Key through the number table. Its recording order must be unique and must encode
 * a copy index and a line on which that copy holds the key. Afterwards, each held non-empty key
 * must come up exactly as often as it appears in the copy that holds it most.
 */
#include "fuzz/oracles/events.h"

#include "fuzz/require.h"

#include <algorithm>
#include <map>
#include <set>

namespace stampora::fuzz {

using namespace stampora::records;

void checkEvents(const std::vector<Event>& events, const Holdings& held, const NumberTable& numbers)
{
    std::map<Key, std::size_t> counts;
    std::set<std::uint64_t> orders;
    for (const Event& e : events) {
        const Key key{numbers.text(e.number), e.minute, static_cast<int>(e.kind)};
        ++counts[key];
        require(orders.insert(e.order).second, "two events share a recording order", shown(key));
        const std::uint64_t copy = (e.order >> 32) & 3;
        const auto line = static_cast<std::uint32_t>(e.order);
        const auto at = held.find(key);
        require((e.order >> 34) == 0 && copy < 3 && at != held.end()
                    && std::find(at->second[copy].begin(), at->second[copy].end(), line)
                        != at->second[copy].end(),
                "an event that stands nowhere in its copy", shown(key));
    }
    for (const auto& [key, lines] : held) {
        // Empty records (kind -1) are left out of the count check.
        if (std::get<2>(key) < 0)
            continue;
        // For example, a key on lines {4} in copy 0, {4, 9} in copy 1 and none in copy 2 must be
        // collected twice.
        std::size_t most = 0;
        for (const auto& l : lines)
            most = std::max(most, l.size());
        const auto at = counts.find(key);
        // A held key has at least one line, so a held record with no event always fails here.
        const std::size_t got = at == counts.end() ? 0 : at->second;
        require(got == most, "a record is not collected as often as the copy that holds it most",
                shown(key) + ": " + n(static_cast<std::int64_t>(got)) + " against "
                    + n(static_cast<std::int64_t>(most)));
    }
}

} // namespace stampora::fuzz
