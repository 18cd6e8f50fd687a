#include "core/cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <iconv.h>

namespace stampora::cp932 {
namespace {

struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// Decodes one character at `i`. An ill-formed sequence is reported as one
// invalid character covering its maximal subpart, as Unicode recommends, so
// that one broken character gives one '?'.
Utf8Char decodeUtf8(std::string_view s, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t continuation = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
    } else {
        return {0, 1, false};
    }

    std::size_t length = 1;
    for (std::size_t k = 0; k < continuation; ++k) {
        if (i + length >= s.size())
            return {0, length, false};
        const unsigned char byte = at(i + length);
        if (byte < low || byte > high)
            return {0, length, false};
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
        ++length;
    }
    return {codePoint, length, true};
}

// glibc's CP932 table, not its SHIFT_JIS one: only CP932 has the NEC and IBM
// extensions (circled digits, roman numerals) and the full-width tilde.
class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(),
                                    "no CP932 converter in the system's iconv");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the conversion of all of `input`; false, with `out` as it was,
    // when any of it cannot be converted.
    bool convert(std::string_view input, std::string& out)
    {
        const std::size_t kept = out.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv's interface takes non-const input; it never writes to it.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out.resize(kept);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

void encode(std::string_view text, std::string& out)
{
    thread_local Converter encoder("CP932", "UTF-8");
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = decodeUtf8(text, i);
        // Control characters are replaced too: a pasted line break must never
        // split one record into two lines.
        if (!c.valid || c.codePoint < 0x20 || c.codePoint == 0x7F)
            out += '?';
        else if (c.codePoint < 0x80)
            out += static_cast<char>(c.codePoint);
        else if (!encoder.convert(text.substr(i, c.length), out))
            out += '?';
        i += c.length;
    }
}

std::optional<std::string> decode(std::string_view bytes)
{
    // Below 0x80 code page 932 is ASCII, and most numbers are digits only.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    thread_local Converter decoder("UTF-8", "CP932");
    std::string text;
    text.reserve(bytes.size() * 3 / 2);
    if (!decoder.convert(bytes, text))
        return std::nullopt;
    return text;
}

} // namespace stampora::cp932
