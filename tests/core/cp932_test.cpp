/*
 * Tests cp932's encode and decode. Known text and byte pairs are checked both ways, and malformed
 * inputs must decode to nothing. Full sweeps then cover ASCII, every two-byte code and every
 * half-width single byte.
 */
#include "core/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace stampora {
namespace {

// Turns encode's output argument into a return value; out starts empty, so the result is the
// encoding alone.
std::string encoded(const std::string& text)
{
    std::string out;
    cp932::encode(text, out);
    return out;
}

struct CodeCase {
    std::string name;
    std::string text;
    std::string bytes;
};

class KnownCodes : public ::testing::TestWithParam<CodeCase> {};

// Each case checks both directions, so a pair passes only if encode and decode agree.
TEST_P(KnownCodes, EncodeAndDecodeAreInverse)
{
    EXPECT_EQ(encoded(GetParam().text), GetParam().bytes);
    EXPECT_EQ(cp932::decode(GetParam().bytes), GetParam().text);
}

// Each case's name becomes its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Codes, KnownCodes,
    ::testing::Values(
        CodeCase{"status_words", "出勤外出復帰退勤",
                 "\x8F\x6F\x8B\xCE\x8A\x4F\x8F\x6F\x95\x9C\x8B\x41\x91\xDE\x8B\xCE"},
        CodeCase{"ascii_backslash_and_tilde_stay_ascii", "\\~\"?, ", "\\~\"?, "},
        CodeCase{"nec_and_ibm_extensions", "①Ⅰ～ⅰ纊", "\x87\x40\x87\x54\x81\x60\xFA\x40\xFA\x5C"},
        CodeCase{"half_width_katakana", "ｱｰﾟ", "\xB1\xB0\xDF"},
        CodeCase{"trail_byte_that_is_a_backslash", "ソ表", "\x83\x5C\x95\x5C"},
        CodeCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<CodeCase>& row) { return row.param.name; });

struct InvalidCase {
    std::string name;
    std::string bytes;
};

class InvalidBytes : public ::testing::TestWithParam<InvalidCase> {};

// A bad byte anywhere rejects the whole input: nothing is decoded partly.
TEST_P(InvalidBytes, DecodeToNothing)
{
    EXPECT_EQ(cp932::decode(GetParam().bytes), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, InvalidBytes,
    ::testing::Values(InvalidCase{"lone_lead_byte_at_end", "305\x81"},
                      InvalidCase{"lead_byte_before_quote", "3\x81\"05"},
                      InvalidCase{"lead_byte_before_control", "\x95\x0A"},
                      InvalidCase{"unassigned_row", "\x85\x40"},
                      InvalidCase{"unassigned_single_bytes", "\x80\xA0\xFD\xFE\xFF"},
                      InvalidCase{"utf8_bom", "\xEF\xBB\xBF"}),
    [](const ::testing::TestParamInfo<InvalidCase>& row) { return row.param.name; });

// Numbers are usually plain ASCII, which decode takes without the
// converter; the converter must agree, as it does on a line that has a
// two-byte character too.
TEST(Decode, AsciiIsTheSameWithAndWithoutTheConverter)
{
    // All 128 values from 0 to 0x7F, NUL and control codes included.
    std::string ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii += static_cast<char>(b);
    EXPECT_EQ(cp932::decode(ascii), ascii);
    EXPECT_EQ(cp932::decode(ascii + "\x8F\x6F"), ascii + "出");
}

// Every assigned two-byte code decodes to one character whose encoding
// decodes to that character again; code page 932's duplicate codes (the
// NEC-selected IBM extensions) encode to their IBM twin.
TEST(Decode, EveryTwoByteCodeRoundTripsThroughEncode)
{
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Leads from 0xA0 to 0xDF are single bytes, so they are skipped. Every other lead on its
        // own must fail as a cut-off pair.
        if (lead >= 0xA0 && lead <= 0xDF)
            continue;
        EXPECT_EQ(cp932::decode(std::string(1, static_cast<char>(lead))), std::nullopt) << lead;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // 0x7F is never a trail byte.
            if (trail == 0x7F)
                continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::string> text = cp932::decode(code);
            // Unassigned pairs are skipped and not counted.
            if (!text)
                continue;
            ++assigned;
            const std::string again = encoded(*text);
            // ASSERT stops the test at the first code whose re-encoding is not two bytes.
            ASSERT_EQ(again.size(), 2u) << std::hex << lead << ' ' << trail;
            EXPECT_EQ(cp932::decode(again), text) << std::hex << lead << ' ' << trail;
        }
    }
    // JIS X 0208 alone has 6879 characters; code page 932 adds to them.
    EXPECT_GT(assigned, 7000);
}

TEST(Decode, HalfWidthKatakanaAreSingleBytes)
{
    for (int b = 0xA1; b <= 0xDF; ++b) {
        // Byte 0xA1 gives U+FF61 and 0xDF gives U+FF9F. The three UTF-8 bytes are built by hand:
        // U+FF61 becomes EF BD A1.
        const char32_t expected = 0xFF61 + static_cast<char32_t>(b - 0xA1);
        const std::string utf8{static_cast<char>(0xE0 | (expected >> 12)),
                               static_cast<char>(0x80 | ((expected >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (expected & 0x3F))};
        EXPECT_EQ(cp932::decode(std::string(1, static_cast<char>(b))), utf8) << b;
    }
}

} // namespace
} // namespace stampora
