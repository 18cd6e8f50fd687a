#pragma once

// Bytes made safe to print in a report, a warning or a window, whatever
// they hold: the characters of their encoding that print as themselves, a
// backslash doubled, CR, LF and TAB as \r \n \t, and any other byte as \xHH.
// One rule for the record files (code page 932) and the office's own files
// (UTF-8); each says only what a character of its encoding is.
#include <cstddef>
#include <string>
#include <string_view>

namespace stampora::records {

// A character that prints as itself: its text in UTF-8 and its length in
// the bytes read; length 0 where none starts.
struct PrintedChar {
    std::string text;
    std::size_t length = 0;
};
using PrintedCharAt = PrintedChar (*)(std::string_view bytes, std::size_t at);

// At most `limit` bytes are shown, and no character is read past them; a
// longer text ends in an ellipsis and its length in bytes.
std::string escapedText(std::string_view bytes, std::size_t limit, PrintedCharAt charAt);

} // namespace stampora::records
