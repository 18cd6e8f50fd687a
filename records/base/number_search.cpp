/*
 * Normalizes typed and recorded employee numbers to one comparison key: full-width ASCII is
 * folded, letters are lowered, and leading zeros are dropped from all-digit numbers.
 */
#include "records/base/number_search.h"

#include "records/base/utf8_text.h"

#include <algorithm>

namespace stampora::records {

std::string foldWidth(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8CharAt(text, at);
        // A byte that utf8CharAt does not read as a character is copied alone, and the scan moves
        // on by one byte.
        if (c.length == 0) {
            folded += text[at++];
            continue;
        }
        // Full-width forms sit 0xFEE0 above ASCII: U+FF11 becomes 0x31, the digit 1.
        if (c.code >= 0xFF01 && c.code <= 0xFF5E)
            folded += static_cast<char>(c.code - 0xFF01 + 0x21);
        else if (c.code == 0x3000)
            folded += ' ';
        else
            folded.append(text.substr(at, c.length));
        at += c.length;
    }
    return folded;
}

std::string numberKey(std::string_view number)
{
    std::string key = foldWidth(number);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const bool digits = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (digits) {
        const std::size_t first = key.find_first_not_of('0');
        // An all-zero key keeps its last zero: "000" erases 2 and leaves "0". A key with a letter,
        // such as "a012", keeps its zeros.
        key.erase(0, first == std::string::npos ? key.size() - 1 : first);
    }
    return key;
}

bool numberMatches(std::string_view number, std::string_view typed)
{
    return numberKey(number) == numberKey(typed);
}

} // namespace stampora::records
