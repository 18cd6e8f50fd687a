#pragma once

// What a closed shift's work is, before any setting of the workplace counts:
// its late-night minutes (22:00 to 05:00), its minutes on the calendar day
// of its clock-in, and whether its breaks were long enough. All on the
// stamps' own wall-clock minutes.
#include <cstdint>
#include <span>
#include <utility>

namespace stampora::records {

// Worked out from the shift [clockIn, clockOut) and its breaks (each [went
// out, came back), in time order, inside the shift).
struct WorkSplit {
    std::int64_t lateNight = 0;  // minutes of work within 22:00 to 05:00
    std::int64_t onFirstDay = 0; // minutes of work on the calendar day of the clock-in
};
WorkSplit splitWork(std::int64_t clockIn, std::int64_t clockOut,
                    std::span<const std::pair<std::int64_t, std::int64_t>> breaks);

// Whether a closed shift had less break than the law asks for its length:
// more than 6 h of work with less than 45 min, or more than 8 h with less
// than 60 min.
bool breakTooShort(std::int64_t worked, std::int64_t breakMinutes);

} // namespace stampora::records
