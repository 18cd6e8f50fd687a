#include "fuzz/require.h"

#include <cstdio>
#include <cstdlib>

namespace stampora::fuzz {

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "records_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void require(bool holds, const char* what, const std::string& detail)
{
    if (!holds)
        fail(what, detail);
}

std::string n(std::int64_t value) { return std::to_string(value); }

} // namespace stampora::fuzz
