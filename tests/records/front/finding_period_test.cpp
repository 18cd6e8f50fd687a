// The check's findings placed against the period shown: a bad line by its
// own readable date, else by the records written before and after it; and
// what the line on top makes of a reading.
#include "records/front/finding_period.h"
#include "records/front/finding_words.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

using testing::joined;
using testing::line;

const std::string nov30 = line("305", "2026/11/30 17:00", "退勤");
const std::string dec12 = line("305", "2026/12/12 09:00", "出勤");
const std::string oct31 = line("305", "2026/10/31 09:00", "出勤");

struct PlaceCase {
    std::string name;
    std::string dat;            // .dat's bytes; the other copies are its records alone
    std::vector<FindingPlace> inNovember; // its bad lines' places, November shown
};

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, BadLinesArePlacedByTheirDateOrTheirNeighbours)
{
    const testing::TempDir dir;
    testing::writeCopies(dir.path(), {GetParam().dat, "", ""});
    NumberTable numbers;
    const FolderFindings found = findFaults(readFolder(dir.path(), numbers), numbers);
    std::vector<FindingPlace> places;
    for (const Finding& finding : found.findings)
        if (finding.kind == FindingKind::BadLine || finding.kind == FindingKind::TornLine)
            places.push_back(placeOf(finding, monthRange(2026, 11)));
    EXPECT_EQ(places, GetParam().inNovember);
}

INSTANTIATE_TEST_SUITE_P(
    Findings, Place,
    ::testing::Values(
        // A power cut after December's stamps, the date itself cut off.
        PlaceCase{"TornAfterThePeriod", nov30 + dec12 + "\"305\",\"2026/12/1", {FindingPlace::After}},
        // Its own date is readable, and wins over its neighbour's.
        PlaceCase{"TornWithItsDate", dec12 + "\"305\",\"2026/11/30 1", {FindingPlace::InPeriod}},
        PlaceCase{"BadLineBetweenNovemberAndDecember", nov30 + "garbage\r\n" + dec12,
                  {FindingPlace::InPeriod}},
        // A run of them shares the records around it.
        PlaceCase{"BadLinesInARunAfterThePeriod", dec12 + "x\r\n" + "y\r\n" + dec12,
                  {FindingPlace::After, FindingPlace::After}},
        PlaceCase{"BadLinesOnEitherSideOfNovember", oct31 + "x\r\n" + nov30 + "y\r\n" + dec12,
                  {FindingPlace::InPeriod, FindingPlace::InPeriod}},
        PlaceCase{"BadLineBeforeThePeriod", oct31 + "garbage\r\n" + oct31, {FindingPlace::Before}},
        PlaceCase{"BadLineInDecember", dec12 + "\"305\",\"2026/13/01 09:00\",\"出勤\"\r\n" + dec12,
                  {FindingPlace::After}},
        // Nothing to place it by: it may touch the figures.
        PlaceCase{"BadLineAlone", "garbage\r\n", {FindingPlace::InPeriod}}),
    [](const auto& param) { return param.param.name; });

// The line on top: what touches the period's figures, and apart what does
// not; rows to correct are the timesheet's.
TEST(PeriodFindings, SaysWhatTouchesTheFiguresAndWhatNot)
{
    PeriodFindings found;
    EXPECT_EQ(periodVerdictText(found), "問題なし（この期間の数字に影響するものはありません）");
    EXPECT_EQ(apartText(found), "");
    found.brokenLinesOutside = 1;
    found.missingCopies = 1;
    EXPECT_FALSE(found.touchesFigures());
    EXPECT_EQ(apartText(found), "この期間の数字に影響しないもの: 期間外の読めない行 1、ない控えのファイル 1");
    found.rowsToCorrect = 2;
    found.differences = 1;
    EXPECT_EQ(periodVerdictText(found), "この期間の数字に関わるもの: 要修正の行 2、控えの食い違い 1"
                                        "（1 回だけ数えています）　対処は確認を見てください");

    const testing::TempDir dir;
    testing::writeAll(dir.path(), {line("305", "2026/11/01 18:00", "退勤"),
                                   line("305", "2026/11/02 09:00", "出勤"),
                                   line("305", "2026/12/01 09:00", "出勤")});
    const std::optional<TimesheetReading> reading =
        readTimesheet({dir.path()}, monthRange(2026, 11), FigureSettings{});
    ASSERT_TRUE(reading && reading->sheet);
    const PeriodFindings november = periodFindings(*reading, monthRange(2026, 11));
    // The lone 退勤 and the 出勤 never closed; December's open shift is not November's.
    EXPECT_EQ(november.rowsToCorrect, 2u);
    EXPECT_EQ(november.brokenLines + november.differences + november.missingCopies, 0u);
}

} // namespace
} // namespace stampora::records
