/*
 * Builds the plain reference for one record file. readPlainly cuts the bytes after each LF and
 * reads each piece with parseRecordLine. A piece counts as a bad line if it lacks its LF, if the
 * parser reports a fault, or if its number does not fit in a cell; every other line becomes a Key
 * with its 1-based line number. holdingsOf merges the three copies' readings into one map from Key
 * to lines per copy. keyOf builds the same Key from a Stamp, so the folder reader's results can be
 * compared with the plain reading.
 */
#include "fuzz/oracles/plain_reading.h"

#include "fuzz/oracles/calendar.h"
#include "fuzz/require.h"
#include "records/base/utf8_text.h"

#include <algorithm>

namespace stampora::fuzz {

using namespace stampora::records;

std::string shown(const Key& key)
{
    return shownBytes(std::get<0>(key)) + " @" + n(std::get<1>(key)) + " kind "
        + n(std::get<2>(key));
}

Key keyOf(const Stamp& s, const NumberTable& numbers)
{
    // For example, day 2 at minute 75 of the day gives 2 * 1440 + 75 = 2955.
    const std::int64_t minute = std::int64_t{s.day} * 24 * 60 + s.minuteOfDay;
    // A stamp without a kind becomes minute 0 and kind -1, the same Key that readPlainly gives an
    // empty record.
    return {numbers.text(s.number), s.kind ? minute : 0, s.kind ? static_cast<int>(*s.kind) : -1};
}

Reference readPlainly(std::string_view bytes)
{
    Reference ref;
    std::uint32_t line = 1;
    // line counts every piece, the torn tail too, while ref.lines counts only pieces ended by LF.
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', start);
        const bool torn = end == std::string_view::npos;
        const std::string_view text
            = bytes.substr(start, torn ? bytes.size() - start : end + 1 - start);
        start += text.size();
        if (!torn)
            ++ref.lines;
        const ParsedLine parsed = parseRecordLine(text);
        // Only a line that parsed without a fault is checked for length, so a bad line carries one
        // reason from the parser or the length.
        const bool tooLong = parsed.fault == LineFault::None && !fitsInCell(parsed.record.number);
        // A torn last line is bad even when its text parses.
        if (torn || parsed.fault != LineFault::None || tooLong) {
            ref.badLines.push_back({line, parsed.fault, torn, tooLong, shownBytes(text)});
            continue;
        }
        if (!parsed.kind)
            ++ref.emptyRecords;
        const std::int64_t minute = parsed.kind ? minuteOfTime(parsed.stampedAt) : 0;
        const int kind = parsed.kind ? static_cast<int>(*parsed.kind) : -1;
        ref.stamps.push_back({Key{parsed.record.number, minute, kind}, line});
    }
    // Sorting by Key and then by line leaves each key's lines in rising order in every copy of the
    // Holdings.
    std::sort(ref.stamps.begin(), ref.stamps.end());
    return ref;
}

Holdings holdingsOf(const std::array<Reference, 3>& refs)
{
    Holdings held;
    // The copy index c is the copy number that checkEvents reads from an event's order.
    for (std::size_t c = 0; c < 3; ++c)
        for (const auto& [key, line] : refs[c].stamps)
            held[key][c].push_back(line);
    return held;
}

} // namespace stampora::fuzz
