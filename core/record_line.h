#pragma once

// One record's line in the record files: three quoted fields, a comma
// between them, CR LF at the end, in code page 932.
#include <string>

namespace stampora {

struct StampRecord {
    std::string number;
    std::string stampedAt;
    std::string status;

    bool operator==(const StampRecord&) const = default;
};

// The code page 932 bytes of the record's line, CR LF included. A character
// that code page 932 cannot represent, a control character or an invalid
// UTF-8 sequence becomes one '?'. Throws std::system_error only if the
// system's CP932 converter is missing.
std::string recordLine(const StampRecord& record);

} // namespace stampora
