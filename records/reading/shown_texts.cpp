/*
 * Turns record contents into printable text: shownRecord rebuilds a stamp's line from its number's
 * text, time and status word, and shownBytes has escapedText walk the bytes, asking the callback
 * below what each position prints as.
 */
#include "records/reading/shown_texts.h"

#include "core/cp932.h"
#include "core/record_line.h"
#include "core/time_texts.h"
#include "records/base/calendar.h"
#include "records/base/escaped_text.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace stampora::records {
namespace {

// First byte of a two-byte character in code page 932; any other byte is taken alone.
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
    // An empty record, with no kind, leaves time and status empty, as in "123","","".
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
    return escapedText(bytes, limit, [](std::string_view part, std::size_t at) {
        const auto b = static_cast<unsigned char>(part[at]);
        if (b >= 0x20 && b < 0x7F)
            return PrintedChar{std::string(1, static_cast<char>(b)), 1};
        const std::size_t length = isLeadByte(b) ? 2 : 1;
        // Control bytes, and a lead byte whose second byte lies past the end of part, give an
        // empty PrintedChar, left to escapedText.
        if (b < 0x80 || at + length > part.size())
            return PrintedChar{};
        std::optional<std::string> text = cp932::decode(part.substr(at, length));
        if (!text)
            return PrintedChar{};
        return PrintedChar{std::move(*text), length};
    });
}

} // namespace stampora::records
