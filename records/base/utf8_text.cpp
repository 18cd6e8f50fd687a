/*
 * Decodes UTF-8 one code point at a time with utf8CharAt, and each check walks the bytes through
 * it. textFault and utf8Fault find the first fault by two different rules. outputText and
 * isOutputClean share cleanPrefix, and shownUtf8 hands escapedText a callback built on the same
 * decoder.
 */
#include "records/base/utf8_text.h"

#include "records/base/escaped_text.h"

#include <algorithm>

namespace stampora::records {

// Callers give `at` below bytes.size(). Example: E3 81 82 takes code 3 from the lead, then
// (3<<6)|1 = 0xC1, then (0xC1<<6)|2 = 0x3042, which is at least 0x800, so the result is {0x3042,
// 3}.
Utf8Char utf8CharAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // Starting at 0xC2 refuses the leads C0 and C1, whose two-byte forms could only be overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut short by the end of the bytes counts as malformed, not as a partial
    // character.
    if (bytes.size() - at < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // `least` catches overlong forms of three and four bytes: E0 80 80 decodes to 0, below 0x800,
    // and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

bool isControlChar(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

bool isRefusedInText(char32_t code)
{
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0x7F;
}

std::optional<TextFault> textFault(std::string_view bytes)
{
    // Counted in code points from 1 while `i` counts bytes, so a fault right after one three-byte
    // character reports character 2 at offset 3.
    std::size_t character = 1;
    for (std::size_t i = 0; i < bytes.size(); ++character) {
        const Utf8Char c = utf8CharAt(bytes, i);
        if (c.length == 0)
            return TextFault{character, i, 0, true};
        if (isRefusedInText(c.code))
            return TextFault{character, i, c.code, false};
        i += c.length;
    }
    return std::nullopt;
}

std::string textFaultName(const TextFault& fault)
{
    if (fault.notUtf8)
        return "UTF-8 でないバイト";
    static constexpr char digits[] = "0123456789ABCDEF";
    // Two hex digits suffice because isRefusedInText is true only for codes below 0x80; 0x0B gives
    // U+000B.
    std::string name = "制御文字 U+00";
    name += digits[(fault.code >> 4) & 0xF];
    name += digits[fault.code & 0xF];
    return name;
}

namespace {

bool unsafeInOutput(const Utf8Char& c)
{
    return c.length == 0 || isRefusedInText(c.code) || c.code == 0xFFFE || c.code == 0xFFFF;
}

// The length of the clean part `bytes` begins with.
std::size_t cleanPrefix(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Printable ASCII, most of every output, without decoding.
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        const Utf8Char c = utf8CharAt(bytes, i);
        if (unsafeInOutput(c))
            break;
        i += c.length;
    }
    return i;
}

} // namespace

bool isOutputClean(std::string_view bytes)
{
    return cleanPrefix(bytes) == bytes.size();
}

std::string outputText(std::string_view bytes)
{
    const auto unsafe = unsafeInOutput;
    std::size_t i = cleanPrefix(bytes);
    if (i == bytes.size())
        return std::string(bytes);
    std::string out(bytes.substr(0, i));
    while (i < bytes.size()) {
        const Utf8Char c = utf8CharAt(bytes, i);
        if (unsafe(c)) {
            // An invalid sequence advances one byte only, so the bytes after a bad lead are
            // decoded again: C3 28 becomes the replacement character, then '('.
            out += "\xEF\xBF\xBD";
            i += c.length == 0 ? 1 : c.length;
        } else {
            out.append(bytes.substr(i, c.length));
            i += c.length;
        }
    }
    return out;
}

Utf8Fault utf8Fault(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = utf8CharAt(bytes, i);
        if (c.length == 0)
            return Utf8Fault::NotUtf8;
        // Stricter than textFault: line breaks, tabs, C1 controls and the reordering marks all
        // count as faults here.
        if (isControlChar(c.code))
            return Utf8Fault::ControlCharacter;
        i += c.length;
    }
    return Utf8Fault::None;
}

std::string shownUtf8(std::string_view bytes, std::size_t limit)
{
    return escapedText(bytes, limit, [](std::string_view part, std::size_t at) {
        const Utf8Char c = utf8CharAt(part, at);
        // Malformed bytes and controls get an empty PrintedChar, leaving them to escapedText; any
        // other character is passed as its own bytes.
        if (c.length == 0 || isControlChar(c.code))
            return PrintedChar{};
        return PrintedChar{std::string(part.substr(at, c.length)), c.length};
    });
}

bool fitsInCell(std::string_view text)
{
    // A text of at most the limit in bytes has at most that many characters. Example: 39999 bytes
    // of three-byte characters hold 13333 characters and fit.
    if (text.size() <= cellCharacterLimit)
        return true;
    // Characters as the spreadsheet counts them: every byte that does not
    // continue a sequence starts one.
    const auto starts = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<std::size_t>(starts) <= cellCharacterLimit;
}

} // namespace stampora::records
