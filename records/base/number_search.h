#pragma once

// How a clerk's typed employee number finds the number on the records: the
// way it was typed (full-width from a Japanese input method, or without the
// leading zeros a clock's badge has) does not matter.
#include <string>
#include <string_view>

namespace stampora::records {

// `text` with the full-width forms of ASCII (U+FF01..U+FF5E) and the
// ideographic space turned into their ASCII characters; everything else as
// it is. Bytes that are not UTF-8 are kept.
std::string foldWidth(std::string_view text);

// The form two numbers are compared in: folded, ASCII letters in lower
// case, and an all-digit number without its leading zeros ("0012" → "12",
// "000" → "0").
std::string numberKey(std::string_view number);

// Whether the employee number `number` is the one typed as `typed`.
bool numberMatches(std::string_view number, std::string_view typed);

} // namespace stampora::records
