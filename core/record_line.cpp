#include "record_line.h"

#include "cp932.h"

#include <string_view>

namespace stampora {

std::string recordLine(const StampRecord& record)
{
    std::string line;
    line.reserve(record.number.size() + record.stampedAt.size() + record.status.size() + 10);
    const auto field = [&line](std::string_view text) {
        line += '"';
        cp932::encode(text, line);
        line += '"';
    };
    field(record.number);
    line += ',';
    field(record.stampedAt);
    line += ',';
    field(record.status);
    line += "\r\n";
    return line;
}

} // namespace stampora
