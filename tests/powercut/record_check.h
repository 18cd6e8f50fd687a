#pragma once

// What the clocks of a power-cut run did, read from their logs, and the
// check of the record files against it.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::powercut {

struct Ledger {
    std::set<std::string> tried;        // numbers whose append began
    std::set<std::string> acknowledged; // numbers whose append returned
    std::vector<std::string> failures;  // the logs' "failed ..." and "broken ..." lines
};

// Adds what one clock's log says.
void readLog(const std::filesystem::path& log, Ledger& ledger);

struct Findings {
    std::vector<std::string> problems;
    // Lines that are no record and hold none, with a line after them: torn
    // pieces that a later append left standing alone.
    int tornPieces = 0;
};

// Checks the three record files in `folder`. Problems: an acknowledged record
// that is not a whole line of a file; a record twice in one file; a line that
// holds a record after other bytes (glued to a torn piece); an LF without a
// CR before it.
Findings checkRecordFiles(const std::filesystem::path& folder, const Ledger& ledger);

// Bytes as text for a message: printable ASCII as it is, the rest as \xNN.
std::string visible(std::string_view bytes);

} // namespace stampora::powercut
