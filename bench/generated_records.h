#pragma once

// The record folder the benchmarks read, and the tests that need a folder
// too big to read in an instant: generated, not stored.
#include "core/record_line.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace stampora::bench {

// A workplace of 500 employees stamping in, out, back and off every day,
// with the odd forgotten stamp, in time order as a clock writes them.
inline std::string generateLines(int lines)
{
    std::mt19937 random(1);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(lines) * 36);
    const int employees = 500;
    const char* words[] = {"出勤", "外出", "復帰", "退勤"};
    const int starts[] = {8 * 60, 12 * 60, 12 * 60 + 45, 17 * 60};
    int written = 0;
    for (int day = 0; written < lines; ++day) {
        const int year = 2003 + day / 336;
        const int month = 1 + (day / 28) % 12;
        const int date = 1 + day % 28;
        for (int stamp = 0; stamp < 4 && written < lines; ++stamp) {
            std::vector<std::pair<int, int>> stamps; // minute, employee
            for (int e = 0; e < employees; ++e)
                if (random() % 50 != 0) // the forgotten ones
                    stamps.emplace_back(starts[stamp] + static_cast<int>(random() % 40), e);
            std::sort(stamps.begin(), stamps.end());
            for (const auto& [minute, e] : stamps) {
                if (written == lines)
                    break;
                char at[32];
                std::snprintf(at, sizeof at, "%04d/%02d/%02d %02d:%02d", year, month, date,
                              minute / 60, minute % 60);
                std::string number = std::to_string(e);
                if (e % 7 == 0)
                    number.insert(0, 1, '0'); // a leading zero must survive
                bytes += stampora::recordLine({number, at, words[stamp]});
                ++written;
            }
        }
    }
    return bytes;
}

} // namespace stampora::bench
