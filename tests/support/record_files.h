#pragma once

// Record folders for the tests: lines made by the clock's own encoder, or
// any bytes at all.
#include "core/record_journal.h"
#include "core/record_line.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stampora::testing {

inline std::string line(const std::string& number, const std::string& at, const std::string& status)
{
    return recordLine({number, at, status});
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l;
    return bytes;
}

// The three copies' bytes; a copy left as nothing does not exist.
struct Copies {
    std::optional<std::string> dat;
    std::optional<std::string> bak;
    std::optional<std::string> bak1;
};

inline void writeCopies(const std::filesystem::path& folder, const Copies& copies)
{
    const std::optional<std::string>* each[] = {&copies.dat, &copies.bak, &copies.bak1};
    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        if (*each[i])
            writeBytes(folder / recordFileNames[i], **each[i]);
}

// The same lines in all three copies, as the clock leaves them.
inline void writeAll(const std::filesystem::path& folder, const std::vector<std::string>& lines)
{
    const std::string bytes = joined(lines);
    writeCopies(folder, {bytes, bytes, bytes});
}

} // namespace stampora::testing
