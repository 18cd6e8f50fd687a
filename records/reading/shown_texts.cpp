#include "records/reading/shown_texts.h"

#include "core/cp932.h"
#include "core/record_line.h"
#include "core/time_texts.h"
#include "records/base/calendar.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace stampora::records {
namespace {

void appendHex(std::string& out, unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

} // namespace

std::string shownRecord(const Stamp& stamp, const NumberTable& numbers)
{
    std::string out = "\"";
    for (const char c : numbers.text(stamp.number)) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    out += "\",\"";
    if (stamp.kind)
        out += formatStampTime(stampTime(stamp.minute()));
    out += "\",\"";
    if (stamp.kind)
        out += statusWord(*stamp.kind);
    out += '"';
    return out;
}

std::string shownBytes(std::string_view bytes, std::size_t limit)
{
    std::string out;
    const std::size_t shown = std::min(bytes.size(), limit);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else if (const std::size_t length = isLeadByte(b) ? 2 : 1;
                   b >= 0x80 && i + length <= shown) {
            const std::optional<std::string> text = cp932::decode(bytes.substr(i, length));
            if (text) {
                out += *text;
                i += length - 1;
            } else {
                appendHex(out, b);
            }
        } else {
            appendHex(out, b);
        }
    }
    if (shown < bytes.size())
        out += "…（全 " + std::to_string(bytes.size()) + " バイト）";
    return out;
}

} // namespace stampora::records
