// Each folder's corrections file as the timesheet and the check read it:
// applied to that folder's stamps alone, the rows it changes marked, what
// it cannot take said, and nothing of it with the corrections left out.
#include "records/corrections/corrections_append.h"
#include "records/sheets/csv_writer.h"
#include "records/front/folder_corrections.h"
#include "records/front/folder_reading.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::line;

CorrectionLine added(const std::string& number, const std::string& at, const std::string& status)
{
    return {CorrectionAction::Add, {number, at, status}};
}

CorrectionLine voided(const std::string& number, const std::string& at, const std::string& status)
{
    return {CorrectionAction::Void, {number, at, status}};
}

void correct(const fs::path& folder, std::vector<CorrectionLine> lines)
{
    appendCorrections(folder, correctionBatch("事務", "確認済み", std::move(lines)));
}

class FolderCorrectionsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path shop = dir / "shop";
    fs::path yard = dir / "yard";

    void SetUp() override
    {
        fs::create_directory(shop);
        fs::create_directory(yard);
        // 5 stamped 出勤 twice at the shop; 8 forgot the yard's 退勤.
        testing::writeAll(shop, {line("5", "2003/02/14 09:00", "出勤"), line("5", "2003/02/14 09:00", "出勤"),
                                 line("5", "2003/02/14 17:00", "退勤")});
        testing::writeAll(yard, {line("8", "2003/02/14 22:00", "出勤")});
    }

    std::string csv(bool withCorrections = true)
    {
        const std::optional<TimesheetReading> reading = readTimesheet({shop, yard}, {}, {}, {}, withCorrections);
        EXPECT_TRUE(reading && reading->sheet);
        const std::string text = timesheetCsv(reading->sheet->rows, reading->sheet->numbers, reading->sheet->staff, CsvEncoding::Utf8);
        return text.substr(text.find("\r\n") + 2);
    }
};

TEST_F(FolderCorrectionsTest, EachFolderCorrectsItsOwnStampsAndTheRowsShowIt)
{
    const std::string clock = csv();
    EXPECT_EQ(clock, "5,,2003/02/14,09:00,,0,0:00,,,,,退勤なし\r\n"
                     "5,,2003/02/14,09:00,17:00,0,0:00,8:00,0:00,0:00,0:00,休憩不足\r\n"
                     "8,,2003/02/14,22:00,,0,0:00,,,,,退勤なし\r\n");
    // One of the two alike 出勤 voided; a night shift's 退勤 added on the next date.
    correct(shop, {voided("5", "2003/02/14 09:00", "出勤")});
    correct(yard, {added("8", "2003/02/15 06:00", "退勤")});
    EXPECT_EQ(csv(), "5,,2003/02/14,09:00,17:00,0,0:00,8:00,0:00,0:00,0:00,休憩不足、修正\r\n"
                     "8,,2003/02/14,22:00,2003/02/15 06:00,0,0:00,8:00,0:00,7:00,0:00,休憩不足、修正\r\n");
    EXPECT_EQ(csv(false), clock);

    // The same 退勤 added to the other folder is that folder's: the yard's
    // 取消 of it undoes only its own.
    correct(shop, {added("8", "2003/02/15 06:00", "退勤")});
    correct(yard, {voided("8", "2003/02/15 06:00", "退勤")});
    EXPECT_EQ(csv(), "5,,2003/02/14,09:00,17:00,0,0:00,8:00,0:00,0:00,0:00,休憩不足、修正\r\n"
                     "8,,2003/02/14,22:00,2003/02/15 06:00,0,0:00,8:00,0:00,7:00,0:00,休憩不足、修正\r\n");
}

TEST_F(FolderCorrectionsTest, AVoidWithNothingToTakeIsAFindingAndAWarning)
{
    // Far apart in time, so that the minutes named are searched, not flagged.
    correct(shop, {voided("5", "2003/02/14 09:00", "出勤"), voided("5", "2003/02/14 09:00", "出勤")});
    correct(shop, {voided("5", "2003/02/14 09:00", "出勤"), voided("5", "2026/01/01 00:00", "退勤"),
                   voided("5", "1900/01/01 00:00", "退勤")});
    const std::optional<TimesheetReading> reading = readTimesheet({shop}, {}, {});
    ASSERT_TRUE(reading && reading->sheet);
    const FolderFindings& check = *reading->folders[0].check;
    ASSERT_EQ(check.correctionFindings.size(), 3u);
    EXPECT_EQ(check.correctionFindings[0].line, 4u);
    EXPECT_EQ(check.correctionFindings[0].fault, CorrectionFault::NothingToVoid);
    EXPECT_FALSE(check.counts.sound());
    EXPECT_EQ(timesheetWarnings(check).size(), 3u);
    // Both 出勤 gone: the 退勤 stands alone, marked.
    EXPECT_EQ(timesheetCsv(reading->sheet->rows, reading->sheet->numbers, reading->sheet->staff, CsvEncoding::Utf8)
                  .find("5,,2003/02/14,,17:00,,,,,,,出勤なし、修正\r\n") != std::string::npos,
              true);

    // The check reads the same.
    NumberTable numbers;
    const RecordFolder folder = readFolder(shop, numbers);
    FolderFindings found = findFaults(folder, numbers);
    checkCorrections(folder, numbers, found);
    EXPECT_EQ(found.correctionFindings.size(), 3u);
    std::vector<std::string> texts;
    for (const CorrectionFinding& finding : found.correctionFindings)
        texts.push_back(findingText(finding));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("stampora-corrections.csv 4行目（取り消す打刻がありません）")
            != std::string::npos;
    }))
        << ::testing::PrintToString(texts);
}

} // namespace
} // namespace stampora::records
