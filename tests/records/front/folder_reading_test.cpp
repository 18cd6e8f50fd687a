// The shared reading step that stampora-records and the window both go
// through: every folder checked even past one that cannot be read, no
// timesheet without all of them, the findings one by one, the stop asked
// between stages.
#include "records/front/folder_reading.h"
#include "tests/support/record_files.h"
#include "records/sheets/csv_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::line;

const std::string a = line("305", "2003/02/15 08:59", "出勤");
const std::string b = line("305", "2003/02/15 12:00", "外出");
const std::string c = line("9", "2003/02/15 12:00", "外出");
const std::string d = line("305", "2003/02/15 17:30", "退勤");

class FolderReadingTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path first = dir / "first";
    fs::path second = dir / "second";

    void SetUp() override
    {
        fs::create_directory(first);
        fs::create_directory(second);
    }
};

std::string kindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::CopyLines: return "lines";
    case FindingKind::MissingCopy: return "missing";
    case FindingKind::BadLine: return "bad";
    case FindingKind::TornLine: return "torn";
    case FindingKind::MoreBadLines: return "more-bad";
    case FindingKind::MoreDifferences: return "more-differences";
    case FindingKind::LongNumber: return "long-number";
    case FindingKind::Difference: return "difference";
    }
    return "?";
}

// Each finding with where it stands: what a window lists line by line.
TEST_F(FolderReadingTest, FindingsNameKindCopyAndLine)
{
    // .bak lacks c; .dat ends in a torn piece of a line.
    testing::writeCopies(first, {a + b + c + d + "\"305\",\"2003/0", a + b + d, std::nullopt});
    NumberTable numbers;
    const FolderFindings found = findFaults(readFolder(first, numbers), numbers);

    std::vector<std::string> listed;
    for (const Finding& f : found.findings)
        listed.push_back(kindName(f.kind) + " " + std::to_string(f.copy) + " "
                         + std::to_string(f.line) + " " + f.what + " | " + f.shown);
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "lines 0 0 4行、空の記録0件 | ",
                          "lines 1 0 3行、空の記録0件 | ",
                          "missing 2 0 ファイルがありません | ",
                          "torn 0 5 最後の行に行末の CR LF がありません | \"305\",\"2003/0",
                          "difference 0 3 stampora.dat 3行目 / stampora.bak なし | "
                          "\"9\",\"2003/02/15 12:00\",\"外出\"",
                      }));
    EXPECT_EQ(found.counts.tornLines, 1u);
    EXPECT_EQ(found.badLinesOf, (std::array<std::size_t, 3>{1, 0, 0}));
    EXPECT_EQ(found.counts.missingCopies, 1u);
    EXPECT_EQ(found.counts.differences, 1u);

    EXPECT_EQ(timesheetWarnings(found),
              (std::vector<std::string>{
                  (first / "stampora.dat").string()
                      + " の不正な行 1 行を除きました（stampora-records check で確かめてください）",
                  (first / "stampora.bak1").string() + " がありません",
                  first.string() + " の写しに違いが 1 件あります。写しを合わせた記録を使いました"}));
}

TEST_F(FolderReadingTest, TimesheetOfAllFoldersAsTheCommandLineWritesIt)
{
    testing::writeAll(first, {a, b, d});
    testing::writeAll(second, {c});
    const std::optional<TimesheetReading> reading = readTimesheet({first, second}, {}, {});
    ASSERT_TRUE(reading && reading->sheet);
    EXPECT_EQ(reading->failed(), nullptr);
    ASSERT_EQ(reading->folders.size(), 2u);
    EXPECT_TRUE(reading->folders[1].check->counts.sound());
    EXPECT_EQ(timesheetCsv(reading->sheet->rows, reading->sheet->numbers, reading->sheet->staff,
                           CsvEncoding::Utf8),
              "\xEF\xBB\xBF社員番号,氏名,日付,出勤,退勤,外出回数,外出時間,勤務時間,時間外,深夜,休日,注意\r\n"
              "9,,2003/02/15,,,,,,,,,出勤なし（外出 12:00）\r\n"
              "305,,2003/02/15,08:59,17:30,0,0:00,8:31,0:31,0:00,0:00,復帰なし、休憩不足\r\n");
}

// A folder that cannot be read, or holds no record file, is named with the
// reason; the others still get their check; no timesheet is made.
TEST_F(FolderReadingTest, AFailedFolderStopsOnlyTheTimesheet)
{
    testing::writeAll(second, {a});
    const fs::path empty = dir / "empty";
    fs::create_directory(empty);
    fs::create_directory(first / "stampora.bak");
    const std::optional<TimesheetReading> reading =
        readTimesheet({first, second, empty}, {}, {});
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->sheet);
    ASSERT_EQ(reading->folders.size(), 3u);
    EXPECT_EQ(reading->failed(), &reading->folders[0]);
    EXPECT_EQ(reading->folders[0].error,
              (first / "stampora.bak").string() + ": ファイルではなくフォルダです");
    EXPECT_FALSE(reading->folders[0].check);
    EXPECT_TRUE(reading->folders[1].error.empty());
    EXPECT_TRUE(reading->folders[1].check->counts.sound());
    EXPECT_EQ(reading->folders[2].error, empty.string() + ": 記録ファイルがありません");
    EXPECT_EQ(reading->folders[2].check->counts.missingCopies, 3u);
}

TEST_F(FolderReadingTest, RepeatedFolderIsRefused)
{
    EXPECT_NO_THROW(refuseRepeatedFolders({first, second}));
    EXPECT_THROW(refuseRepeatedFolders({first, second, first / "."}), ReadError);
}

struct StopCase {
    std::string name;
    int stopAt;              // the stop answers true on this call (1-based); 0: never
    bool finished;
    std::vector<std::size_t> steps; // the progress steps told
};

class ReadingStops : public FolderReadingTest, public ::testing::WithParamInterface<StopCase> {};

// Stopped, the work ends before the next stage and gives nothing; the
// steps told climb to readingSteps.
TEST_P(ReadingStops, BetweenStages)
{
    testing::writeAll(first, {a});
    testing::writeAll(second, {b});
    int asked = 0;
    std::vector<std::size_t> steps;
    ReadingHooks hooks;
    hooks.stop = [&] { return ++asked == GetParam().stopAt; };
    hooks.progress = [&](std::size_t folder, ReadingStage stage) {
        steps.push_back(readingStep(folder, stage));
    };
    const std::optional<TimesheetReading> reading = readTimesheet({first, second}, {}, {}, hooks);
    EXPECT_EQ(reading.has_value(), GetParam().finished);
    EXPECT_EQ(steps, GetParam().steps);
    EXPECT_EQ(readingSteps(2), 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Reading, ReadingStops,
    ::testing::Values(StopCase{"never", 0, true, {0, 1, 2, 3, 4, 5, 6}},
                      StopCase{"before_anything", 1, false, {}},
                      StopCase{"before_the_second_folder", 4, false, {0, 1, 2}},
                      StopCase{"before_building", 7, false, {0, 1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<StopCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
