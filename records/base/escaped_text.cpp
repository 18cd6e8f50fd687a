/*
 * Renders bytes as printable text, escaping control bytes and letting a caller-given decoder pick
 * out the characters that print as themselves.
 */
#include "records/base/escaped_text.h"

#include <algorithm>

namespace stampora::records {

std::string escapedText(std::string_view bytes, std::size_t limit, PrintedCharAt charAt)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::size_t shown = std::min(bytes.size(), limit);
    const std::string_view part = bytes.substr(0, shown);
    std::string out;
    for (std::size_t i = 0; i < shown;) {
        const auto b = static_cast<unsigned char>(part[i]);
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (const PrintedChar c = charAt(part, i); c.length > 0) {
            out += c.text;
            i += c.length;
            continue;
        } else {
            // Any other byte becomes two uppercase hex digits, such as 0x1B as \x1B.
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
        ++i;
    }
    if (shown < bytes.size())
        out += "…（全 " + std::to_string(bytes.size()) + " バイト）";
    return out;
}

} // namespace stampora::records
