#pragma once

#include <string_view>

namespace stampora::fuzz {

// Fails with `what` unless `text` is valid UTF-8 without control characters
// other than LF, C1 included: the check's report goes to a terminal.
void requirePrintable(std::string_view text, const char* what);

} // namespace stampora::fuzz
