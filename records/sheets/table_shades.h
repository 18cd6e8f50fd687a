#pragma once

// The greys a timesheet's tables are shaded with, as 0xRRGGBB: the same on
// a workbook's sheets and on the printed page.
#include <cstdint>

namespace stampora::records {

inline constexpr std::uint32_t headerShade = 0xE8E8E8;
// An attendance book's legal day off.
inline constexpr std::uint32_t dayOffShade = 0xF4F4F4;
// A month that crosses a 36協定 limit: a warm tint that still prints
// legibly in grey.
inline constexpr std::uint32_t limitShade = 0xFFD9D9;

} // namespace stampora::records
