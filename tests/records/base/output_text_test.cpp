// The one door of every text into an output: what a workbook's XML or a
// CSV must never carry raw, and what it keeps as it is.
#include "records/base/utf8_text.h"

#include <gtest/gtest.h>

namespace stampora::records {
namespace {

TEST(OutputText, ReplacesWhatNoOutputMayCarryAndKeepsTheRest)
{
    const std::string nul(1, '\0');
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"山田 太郎", "山田 太郎"},
        {"山田\t太郎\r\n二行目", "山田\t太郎\r\n二行目"},
        {"山\v田", "山\uFFFD田"},
        {"\x1b[31m", "\uFFFD[31m"},
        {"山" + nul + "田", "山\uFFFD田"},
        {"del\x7f", "del\uFFFD"},
        {"a\xC0\xAF" "b", "a\uFFFD\uFFFD" "b"},
        {"\xE5\xB1", "\uFFFD\uFFFD"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\uFFFD\uFFFD"},
        {"𠮷野", "𠮷野"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outputText(c.in), c.out) << c.in;
        EXPECT_EQ(isOutputClean(c.in), c.in == c.out) << c.in;
        EXPECT_TRUE(isOutputClean(outputText(c.in)));
    }
}

} // namespace
} // namespace stampora::records
