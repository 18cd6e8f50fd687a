#pragma once

// What records_fuzzer makes of its input: one folder's three record files,
// the figures' settings and the period asked for.
//
// The input is a header of 14 bytes, then up to four parts separated by
// the marker FD FE FF (bytes code page 932 never uses); the fourth, when a
// third marker starts it, is the 社員名簿's bytes:
//   h[0]      bits 0-1: .dat is part 0, or absent when 3;
//             bits 2-3: .bak is 0 part 1, 1 part 0 with a slice replaced by
//             part 1, 2 part 0 as it is, 3 absent; bits 4-5: .bak1 the same
//             with part 2
//   h[1..4]   .bak's slice: start and length, 16 bits each, taken modulo
//             what part 0 allows
//   h[5..8]   .bak1's slice
//   h[9]      legal day off, modulo 8: 0 Sunday .. 6 Saturday, 7 none;
//             bits 3-6: the agreement's first month, modulo 12, from 1;
//             bit 7: a special clause
//   h[10]     week start modulo 7; bit 7: 44 weekly hours instead of 40
//   h[11]     bit 0: the range has a start, bit 1: an end; bits 2-7: the
//             closing day, modulo 29 (0: the month's last day)
//   h[12]     the start, in days from the earliest record's date (signed)
//   h[13]     the end, in days after the start (whether the range has one
//             or not)
#include "records/figures/figures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace stampora::fuzz {

struct Plan {
    std::array<std::optional<std::string>, 3> files; // .dat, .bak, .bak1; none: absent
    std::optional<std::string> staff;                // the 社員名簿 file; none: no list
    records::FigureSettings settings;
    bool hasFrom = false;
    bool hasTo = false;
    int fromOffset = 0;
    int length = 0;
};

Plan planOf(const std::uint8_t* data, std::size_t size);

} // namespace stampora::fuzz
