/*
 * Checks shownBytes with a limit of 24 bytes. CP932 characters, including half-width katakana, are
 * decoded. Control bytes and bytes that form no character become \xNN escapes. A backslash is
 * doubled, but 0x5C after a lead byte stays part of its character. A cut leaves an ellipsis and
 * the full byte count.
 */
#include "records/reading/shown_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora::records {
namespace {

struct ShownCase {
    std::string name;
    std::string bytes;
    std::string shown;
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, BytesAreSafeToPrint)
{
    EXPECT_EQ(shownBytes(GetParam().bytes, 24), GetParam().shown);
}

// In the last case the 24th byte is a lead whose trail lies past the limit, so it shows escaped,
// then the cut note with 23 + 2 + 4 = 29 bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Shown,
    ::testing::Values(
        ShownCase{"record_line", "\"1\",\"\x8F\x6F\x8B\xCE\"\r\n", "\"1\",\"出勤\"\\r\\n"},
        ShownCase{"backslash_doubled_kanji_trail_kept", "a\\b\x83\x5C", "a\\\\bソ"},
        ShownCase{"terminal_escape_and_nul", std::string("\x1B[2J\0", 5), "\\x1B[2J\\x00"},
        ShownCase{"undecodable", "\x85\x40\xFF\x81", "\\x85@\\xFF\\x81"},
        ShownCase{"half_width_katakana", "\xB1\xDF", "ｱﾟ"},
        ShownCase{"long_line_cut_before_a_split_character",
                  std::string(23, 'x') + "\x8F\x6F" + "tail",
                  std::string(23, 'x') + "\\x8F…（全 29 バイト）"}),
    [](const ::testing::TestParamInfo<ShownCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
