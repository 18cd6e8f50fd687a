#pragma once

// The check of one folder's three copies: the bad lines of each, and every
// record that one copy holds more often than another.
#include "record_copies.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stampora::records {

// Calls `visit` once for each record that any existing copy holds, with the
// stamps of that record in each copy (empty for a copy that does not hold it
// or does not exist), in line order. Records come in byRecordThenLine order.
template <class Visit>
void forEachRecord(const RecordFolder& folder, Visit visit)
{
    std::array<std::size_t, 3> next{};
    for (;;) {
        // The smallest record at the head of any copy.
        const Stamp* smallest = nullptr;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::vector<Stamp>& stamps = *folder.copies[c].stamps;
            if (next[c] < stamps.size()
                && (smallest == nullptr || byRecordThenLine(stamps[next[c]], *smallest)))
                smallest = &stamps[next[c]];
        }
        if (smallest == nullptr)
            return;
        const Stamp record = *smallest;
        std::array<std::span<const Stamp>, 3> held;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::vector<Stamp>& stamps = *folder.copies[c].stamps;
            std::size_t end = next[c];
            while (end < stamps.size() && stamps[end].sameRecord(record))
                ++end;
            held[c] = std::span<const Stamp>(stamps.data() + next[c], end - next[c]);
            next[c] = end;
        }
        visit(held);
    }
}

// A record the existing copies hold a different number of times: where each
// copy holds it. A different order of lines is no difference.
struct CopyDifference {
    Stamp record;                                      // its line is the first where it stands
    std::array<std::vector<std::uint32_t>, 3> lines;   // per copy, 1-based
};

// In the order the records first stand in the files: .dat's, then .bak's,
// then .bak1's.
std::vector<CopyDifference> differences(const RecordFolder& folder);

// How many records differences would give, without listing them.
std::size_t differenceCount(const RecordFolder& folder);

struct FolderCheck {
    std::size_t missingCopies = 0;
    std::size_t badLines = 0;      // torn last lines included
    std::size_t tornLines = 0;
    std::size_t differences = 0;
    std::size_t emptyRecords = 0;

    bool sound() const { return missingCopies == 0 && badLines == 0 && differences == 0; }
};

// The folder's report, in Japanese, one finding a line, and what was found.
FolderCheck checkReport(const RecordFolder& folder, const NumberTable& numbers, std::string& report);

// Why a line is not a record, in Japanese.
std::string faultText(const BadLine& line);

} // namespace stampora::records
