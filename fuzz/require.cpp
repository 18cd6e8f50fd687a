/*
 * Reports a failed fuzz check on stderr, after the running program's short name, then aborts.
 */
#include "fuzz/require.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace stampora::fuzz {

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n%s\n", program_invocation_short_name, what, detail.c_str());
    std::abort();
}

void require(bool holds, const char* what, const std::string& detail)
{
    if (!holds)
        fail(what, detail);
}

std::string n(std::int64_t value) { return std::to_string(value); }

} // namespace stampora::fuzz
