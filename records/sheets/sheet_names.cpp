#include "records/sheets/sheet_names.h"

#include "records/base/utf8_text.h"

#include <algorithm>

namespace stampora::records {
namespace {

// Excel compares sheet names without case; so does this, for the letters
// code page 932 holds: ASCII, full-width Latin, Greek and Cyrillic.
std::u32string folded(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if ((c >= U'A' && c <= U'Z') || (c >= U'\u0391' && c <= U'\u03A9')
            || (c >= U'\u0410' && c <= U'\u042F') || (c >= U'\uFF21' && c <= U'\uFF3A'))
            c += 0x20;
        else if (c == U'\u0401')
            c = U'\u0451';
        out += c;
    }
    return out;
}

// The first `most` characters of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t most)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == most)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

std::vector<std::string> bookSheetNames(const std::vector<std::string>& numbers)
{
    constexpr std::size_t longest = 31;
    std::vector<std::u32string> taken{folded(detailSheetName), folded(totalSheetName),
                                      folded(agreementSheetName), folded(correctionSheetName),
                                      folded("History")};
    std::vector<std::string> names;
    names.reserve(numbers.size());
    for (const std::string& number : numbers) {
        std::string base = number.empty() ? std::string("番号なし") : outputText(number);
        // A line break or a tab is no more part of a sheet's name than [ ].
        for (char& c : base)
            if (std::string_view("[]:*?/\\\t\r\n").find(c) != std::string_view::npos)
                c = '_';
        // Nor may a name start or end with an apostrophe, and cutting it
        // short may bring one to its end.
        if (base.front() == '\'')
            base.front() = '_';
        std::string name = firstCharacters(base, longest);
        if (name.back() == '\'')
            name.back() = '_';
        for (int n = 2; std::find(taken.begin(), taken.end(), folded(name)) != taken.end(); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            name = firstCharacters(base, longest - suffix.size()) + suffix;
        }
        taken.push_back(folded(name));
        names.push_back(name);
    }
    return names;
}

} // namespace stampora::records
