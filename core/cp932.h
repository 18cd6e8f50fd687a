#pragma once

// Code page 932 (Windows Shift_JIS) both ways, through the system's iconv.
#include <optional>
#include <string>
#include <string_view>

namespace stampora::cp932 {

// Appends the code page 932 bytes of UTF-8 `text` to `out`. A character that
// code page 932 cannot represent, a control character or an invalid UTF-8
// sequence becomes one '?'. Throws std::system_error only if the system's
// CP932 converter is missing.
void encode(std::string_view text, std::string& out);

// The UTF-8 text of code page 932 `bytes`; nothing when they are not valid
// code page 932 (a lone lead byte, an unassigned code). Throws
// std::system_error only if the system's CP932 converter is missing.
std::optional<std::string> decode(std::string_view bytes);

} // namespace stampora::cp932
