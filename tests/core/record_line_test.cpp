#include "record_line.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora {
namespace {

// Shows bytes as hex so that a wrong encoding is readable in a failure.
std::string hex(const std::string& bytes)
{
    std::string out;
    char two[4];
    for (const unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out;
}

struct LineCase {
    std::string name;
    StampRecord record;
    std::string bytes;
};

class RecordLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordLine, EncodesInCodePage932)
{
    EXPECT_EQ(hex(recordLine(GetParam().record)), hex(GetParam().bytes));
}

const std::string at = "2003/02/15 08:59";

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLine,
    ::testing::Values(
        LineCase{"worked_example", {"305", at, "出勤"},
                 "\"305\",\"2003/02/15 08:59\",\"\x8F\x6F\x8B\xCE\"\r\n"},
        LineCase{"empty_record", {"", "", ""}, "\"\",\"\",\"\"\r\n"},
        LineCase{"go_out", {"1", at, "外出"}, "\"1\",\"" + at + "\",\"\x8A\x4F\x8F\x6F\"\r\n"},
        LineCase{"come_back", {"1", at, "復帰"}, "\"1\",\"" + at + "\",\"\x95\x9C\x8B\x41\"\r\n"},
        LineCase{"clock_out", {"1", at, "退勤"}, "\"1\",\"" + at + "\",\"\x91\xDE\x8B\xCE\"\r\n"},
        LineCase{"quote_and_comma_unchanged", {"3\"0,5", "", ""}, "\"3\"0,5\",\"\",\"\"\r\n"},
        LineCase{"spaces_kept", {"  ", "", ""}, "\"  \",\"\",\"\"\r\n"},
        // Code page 932's own extensions, which plain Shift_JIS lacks.
        LineCase{"cp932_extensions", {"①～ⅰ", "", ""},
                 "\"\x87\x40\x81\x60\xFA\x40\",\"\",\"\"\r\n"},
        LineCase{"half_width_katakana_and_kanji", {"ｱ社員", "", ""},
                 "\"\xB1\x8E\xD0\x88\xF5\",\"\",\"\"\r\n"},
        LineCase{"unrepresentable_letters", {"caf\xC3\xA9\xF0\x9F\x98\x80", "", ""},
                 "\"caf??\",\"\",\"\"\r\n"},
        LineCase{"line_breaks_and_controls", {"1\r\n2\t3\x7F", "", ""},
                 "\"1??2?3?\",\"\",\"\"\r\n"},
        LineCase{"invalid_utf8", {"\xFF" "1" "\xE3\x81" "2" "\xC0\xAF", "", ""},
                 "\"?1?2??\",\"\",\"\"\r\n"},
        LineCase{"surrogate_encoded", {"\xED\xA0\x80", "", ""}, "\"???\",\"\",\"\"\r\n"},
        LineCase{"truncated_at_end", {"9\xE5\x87", "", ""}, "\"9?\",\"\",\"\"\r\n"}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return row.param.name; });

TEST(RecordLineSize, WorkedExampleIsThirtyThreeBytes)
{
    EXPECT_EQ(recordLine({"305", at, "出勤"}).size(), 33u);
    EXPECT_EQ(recordLine({"", "", ""}).size(), 10u);
}

} // namespace
} // namespace stampora
