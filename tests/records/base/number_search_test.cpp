#include "records/base/number_search.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora::records {
namespace {

struct MatchCase {
    const char* number; // on the records
    const char* typed;  // by the clerk
    bool matches;
};

class NumberSearch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NumberSearch, MatchesAsTheClerkMeantIt)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(numberMatches(c.number, c.typed), c.matches) << c.number << " / " << c.typed;
    // The rule is the same both ways round.
    EXPECT_EQ(numberMatches(c.typed, c.number), c.matches) << c.typed << " / " << c.number;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberSearch,
    ::testing::Values(MatchCase{"107", "107", true},
                      MatchCase{"107", "１０７", true},            // full-width digits
                      MatchCase{"0012", "12", true},               // leading zeros dropped
                      MatchCase{"0012", "０１２", true},            // both at once
                      MatchCase{"12", "0012", true},
                      MatchCase{"0", "000", true},                 // zero stays a number
                      MatchCase{"A12", "ａ１２", true},             // full-width letters, any case
                      MatchCase{"A012", "A12", false},             // zeros inside a number stay
                      MatchCase{"120", "12", false},               // trailing zeros count
                      MatchCase{"12", "1", false},                 // part of a number is not it
                      MatchCase{"0012", "", false},
                      MatchCase{"12", "12 ", false}));              // the window trims, not this

TEST(FoldWidth, TurnsFullWidthAsciiIntoAsciiAndKeepsTheRest)
{
    EXPECT_EQ(foldWidth("１０７"), "107");
    EXPECT_EQ(foldWidth("ＡＢｃ！～"), "ABc!~");
    EXPECT_EQ(foldWidth("山田　太郎"), "山田 太郎"); // the ideographic space
    EXPECT_EQ(foldWidth("ﾔﾏﾀﾞ"), "ﾔﾏﾀﾞ");            // half-width kana are not ASCII
    EXPECT_EQ(foldWidth(std::string("1\xff" "2")), std::string("1\xff" "2"));
}

} // namespace
} // namespace stampora::records
