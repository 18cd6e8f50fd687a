#pragma once

// 修正日時: when a correction was made, in the machine's local time with
// seconds and the offset from UTC, "2026-12-13T10:15:30+09:00", so that the
// moment stays plain whatever zone the file is read in.
#include <ctime>
#include <string>
#include <string_view>

namespace stampora::records {

// The text for `seconds` since the epoch, by the machine's time-zone rules.
std::string correctionTimeText(std::time_t seconds);

// Whether `text` has that shape exactly and names a real date and time and
// an offset within ±23:59.
bool isCorrectionTimeText(std::string_view text);

} // namespace stampora::records
