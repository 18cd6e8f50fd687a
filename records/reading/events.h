#pragma once

// The stamps of the record folders as one list of events: each folder's
// copies united, then all of them ordered by number, minute and the order
// in which they were recorded.
#include "records/reading/record_copies.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stampora::records {

struct Event {
    std::int64_t minute = 0;
    std::uint32_t number = 0;
    StampKind kind = StampKind::ClockIn;
    std::uint64_t order = 0; // the order in which it was recorded, see collectEvents
};

// The recording order of a stamp a folder's corrections file adds: after
// its copies' stamps of the same minute, the file's line in place of a
// copy's. The copy field's fourth value marks it as added.
inline constexpr std::uint64_t correctionOrder(std::size_t folder, std::uint32_t line)
{
    return (std::uint64_t{folder} << 34) | (std::uint64_t{3} << 32) | line;
}
inline constexpr bool isAddedStamp(const Event& e) { return ((e.order >> 32) & 3u) == 3u; }
// The index of the folder a recording order comes from.
inline constexpr std::size_t folderOfOrder(std::uint64_t order)
{
    return static_cast<std::size_t>(order >> 34);
}

// Appends the folder's records, empty ones left out: each record as many
// times as the copy that holds it most often. Their order is that of .dat's
// lines, then of the lines only .bak holds, then of those only .bak1 holds;
// a later folder's come after an earlier one's.
void collectEvents(const RecordFolder& folder, std::size_t folderIndex, std::vector<Event>& events);

// Orders events by number, minute and recording order. Fastest on what
// collectEvents gives: each folder's by number and time, the stamps of one
// minute by kind, folder after folder.
void sortEvents(std::vector<Event>& events);

} // namespace stampora::records
