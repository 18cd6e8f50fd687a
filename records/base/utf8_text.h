#pragma once

// UTF-8 as the corrections file holds it: which byte sequences are
// characters, which characters are controls, and bytes shown safely.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stampora::records {

// The code point starting at `at` and its length in bytes; length 0 where
// no well-formed UTF-8 sequence starts (overlong forms, surrogates and
// values past U+10FFFF included).
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
Utf8Char utf8CharAt(std::string_view bytes, std::size_t at);

// C0 and C1 controls, DEL, and the marks that reorder what a terminal
// prints after them (U+202A..U+202E, U+2066..U+2069).
bool isControlChar(char32_t code);

// The most characters a cell of a workbook holds: a text that passes it
// cannot be written, so whatever would go into a cell is read against it.
inline constexpr std::size_t cellCharacterLimit = 32767;
// Whether the UTF-8 text `text` has at most cellCharacterLimit characters.
bool fitsInCell(std::string_view text);

enum class Utf8Fault { None, NotUtf8, ControlCharacter };
// The first fault of `bytes` as one line of text: an invalid sequence, or
// a control character (a line break included).
Utf8Fault utf8Fault(std::string_view bytes);

// A character no text the office side reads may hold: C0 controls other
// than TAB, LF and CR (which a spreadsheet's cell holds), and DEL.
bool isRefusedInText(char32_t code);

// Where `bytes` first holds invalid UTF-8 or a character isRefusedInText
// refuses: the 1-based character count up to it, and the character (0
// where the bytes are not UTF-8). Nothing when the text is clean.
struct TextFault {
    std::size_t character = 0;
    std::size_t offset = 0; // in bytes
    char32_t code = 0;
    bool notUtf8 = false;
};
std::optional<TextFault> textFault(std::string_view bytes);
// "制御文字 U+000B" or "UTF-8 でないバイト", for messages.
std::string textFaultName(const TextFault& fault);

// The one door of every text into an output (a workbook's cells, sheet
// names and page headers, a CSV's fields): bytes that are not UTF-8,
// C0 controls other than TAB, LF and CR, DEL, and U+FFFE and U+FFFF (none
// of which XML may hold, and which cut or break the file a spreadsheet
// reads) each become U+FFFD, the replacement character; all else is kept.
std::string outputText(std::string_view bytes);
// Whether outputText would keep `bytes` as they are.
bool isOutputClean(std::string_view bytes);

// Bytes made safe to print: well-formed characters other than controls as
// themselves, a backslash doubled, CR, LF and TAB as \r \n \t, anything else
// as \xHH. At most `limit` bytes; a longer text ends in an ellipsis and its
// length, as shownBytes (record_copies.h) does for code page 932.
std::string shownUtf8(std::string_view bytes, std::size_t limit = 120);

} // namespace stampora::records
