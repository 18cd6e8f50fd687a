#pragma once

// SHA-256 as text: what the corrections file keeps as each line's 検査値.
#include <cstddef>
#include <string>
#include <string_view>

namespace stampora::records {

inline constexpr std::size_t sha256HexLength = 64;

// The SHA-256 of `first` followed by `second`, as 64 lowercase
// hexadecimal digits.
std::string sha256Hex(std::string_view first, std::string_view second = {});

// Whether `text` is what sha256Hex gives: 64 digits 0-9 a-f.
bool isSha256Hex(std::string_view text);

} // namespace stampora::records
