/*
 * Checks bookSheetNames, which turns the record's employee numbers, in order, into one sheet name
 * each. Each case gives the numbers and the names expected back, position by position. Together
 * the cases fix its rules: an empty number gets a fixed name, and characters a sheet name cannot
 * hold, or apostrophes at the ends, become underscores. A name that clashes with a fixed sheet or
 * an earlier name gets " (2)", and names are cut to 31 characters counted as characters, not
 * bytes.
 */
#include "records/sheets/sheet_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

struct SheetNameCase {
    std::string name;
    std::vector<std::string> numbers;
    std::vector<std::string> sheets;
};

class SheetNames : public ::testing::TestWithParam<SheetNameCase> {};

TEST_P(SheetNames, AreValidAndUnique)
{
    EXPECT_EQ(bookSheetNames(GetParam().numbers), GetParam().sheets);
}

// In the cut case the 35 nines are first cut to 31 and then clash with the first number's 31
// nines, so they shrink to 27 to leave room for the four characters of " (2)". A1 and a1 clash by
// case, but fullwidth Ａ1 stays apart from A1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SheetNames,
    ::testing::Values(
        SheetNameCase{"as_they_are", {"305", "007", "ｱ1"}, {"305", "007", "ｱ1"}},
        SheetNameCase{"empty_number", {""}, {"番号なし"}},
        SheetNameCase{"characters_a_name_cannot_hold", {"a/b\\c?d*e[f]g:h"}, {"a_b_c_d_e_f_g_h"}},
        SheetNameCase{"apostrophes_at_the_ends", {"'7'"}, {"_7_"}},
        SheetNameCase{"beside_the_other_sheets", {"明細", "集計", "history"},
                      {"明細 (2)", "集計 (2)", "history (2)"}},
        SheetNameCase{"beside_the_corrections_sheet", {"修正履歴"}, {"修正履歴 (2)"}},
        SheetNameCase{"differing_only_in_case", {"A1", "a1", "Ａ1", "ａ1"},
                      {"A1", "a1 (2)", "Ａ1", "ａ1 (2)"}},
        SheetNameCase{"replaced_into_the_same", {"1/2", "1_2"}, {"1_2", "1_2 (2)"}},
        SheetNameCase{"cut_to_31_characters",
                      {std::string(40, '9'), std::string(35, '9')},
                      {std::string(31, '9'), std::string(27, '9') + " (2)"}},
        SheetNameCase{"cut_by_characters_not_bytes",
                      {"社員" + std::string(30, '1')},
                      {"社員" + std::string(29, '1')}}),
    [](const ::testing::TestParamInfo<SheetNameCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
