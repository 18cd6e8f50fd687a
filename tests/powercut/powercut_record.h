#pragma once

// The records the power-cut clocks append. Each is known by its number
// alone, eight digits: the round (2), the clock (1) and its sequence (5), so
// that from a log of numbers the checks know the exact line of each.
#include "core/record_line.h"

#include <cstdio>
#include <string>

namespace stampora::powercut {

inline std::string recordNumber(int round, int clock, int sequence)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d%d%05d", round % 100, clock % 10, sequence % 100000);
    return text;
}

// The stamp time and the status follow from the sequence, so lines differ
// in more than their number and every status word is used.
inline StampRecord recordFor(const std::string& number)
{
    static const char* const statuses[] = {"出勤", "外出", "復帰", "退勤"};
    const int sequence = number.size() == 8 ? std::stoi(number.substr(3)) : 0;
    char stampedAt[32];
    std::snprintf(stampedAt, sizeof stampedAt, "2003/02/15 %02d:%02d", sequence / 60 % 24,
                  sequence % 60);
    return {number, stampedAt, statuses[sequence % 4]};
}

} // namespace stampora::powercut
