/*
 * Walks the text one UTF-8 sequence at a time. The lead byte gives the length and the first bits
 * of the code point, and each continuation byte adds six bits. Any bad lead byte, sequence cut off
 * at the end, bad continuation byte, or control code point ends in fail with `what` and the whole
 * text.
 */
#include "fuzz/oracles/printable.h"

#include "fuzz/require.h"

#include <cstddef>
#include <string>

namespace stampora::fuzz {

void requirePrintable(std::string_view text, const char* what)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (b < 0x80) {
            length = 1;
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07u;
        } else {
            fail(what,
                 "not UTF-8 at byte " + n(static_cast<std::int64_t>(i)) + ":\n"
                     + std::string(text));
        }
        if (i + length > text.size())
            fail(what, "UTF-8 cut off at the end:\n" + std::string(text));
        for (std::size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                fail(what,
                     "not UTF-8 at byte " + n(static_cast<std::int64_t>(i + k)) + ":\n"
                         + std::string(text));
            // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            c = (c << 6) | (t & 0x3Fu);
        }
        // Tab and CR fail along with the other C0 codes; DEL and C1 codes such as 0x85 (bytes C2
        // 85) fail too.
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
            fail(what,
                 "control character U+" + n(static_cast<std::int64_t>(c)) + " at byte "
                     + n(static_cast<std::int64_t>(i)) + ":\n" + std::string(text));
        i += length;
    }
}

} // namespace stampora::fuzz
