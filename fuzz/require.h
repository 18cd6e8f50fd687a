#pragma once

// How the fuzzers' checks report a broken promise: what failed and the
// detail that shows it on stderr, then abort, which libFuzzer takes as a
// crash and keeps the input for.
#include <cstdint>
#include <string>

namespace stampora::fuzz {

[[noreturn]] void fail(const char* what, const std::string& detail = {});
void require(bool holds, const char* what, const std::string& detail = {});

// A number as text, for the details.
std::string n(std::int64_t value);

} // namespace stampora::fuzz
