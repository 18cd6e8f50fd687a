// A copy of a record folder and a folder without records, given to the
// built stampora-records beside a live folder: both commands refuse them
// with exit 2, naming the folders, and still check the others.
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::line;

// A week at the live clock; the copy on the USB stick was taken before its
// last two stamps.
const std::vector<std::string> liveLines{
    line("007", "2026/11/02 09:00", "出勤"), line("12", "2026/11/02 09:05", "出勤"),
    line("007", "2026/11/02 18:00", "退勤"), line("12", "2026/11/02 17:30", "退勤"),
    line("007", "2026/11/03 09:00", "出勤"), line("007", "2026/11/03 18:00", "退勤")};
const std::vector<std::string> lastWeek(liveLines.begin(), liveLines.end() - 2);

// Another clock: its own people, and one stamp that happens to match one of
// the live clock's (number, minute and kind).
const std::vector<std::string> otherClock{
    line("007", "2026/11/02 09:00", "出勤"), line("31", "2026/11/02 08:55", "出勤"),
    line("31", "2026/11/02 17:00", "退勤")};

class FolderCopies : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path live = dir / "live";
    fs::path usb = dir / "usb";
    fs::path other = dir / "other";
    fs::path documents = dir / "documents";

    void SetUp() override
    {
        for (const fs::path& f : {live, usb, other, documents})
            fs::create_directory(f);
        testing::writeAll(live, liveLines);
        testing::writeAll(other, otherClock);
        testing::writeBytes(documents / "memo.txt", "not a record\n");
    }

    testing::ProgramResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), STAMPORA_RECORDS_PROGRAM);
        return testing::runProgram(args, {.folder = dir.path()});
    }
};

struct CopyCase {
    std::string name;
    std::vector<std::string> usbLines;  // in all three copies
    bool usbFirst;                      // given before the live folder
};

class CopyRefused : public FolderCopies, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyRefused, ByBothCommandsNamingBoth)
{
    testing::writeAll(usb, GetParam().usbLines);
    const fs::path first = GetParam().usbFirst ? usb : live;
    const fs::path second = GetParam().usbFirst ? live : usb;
    const std::string said = second.string() + ": " + first.string() + " と同じ打刻の記録です";

    const testing::ProgramResult check = run({"check", first.string(), second.string()});
    EXPECT_EQ(check.status, 2) << check.out << check.err;
    EXPECT_NE(check.err.find(said), std::string::npos) << check.err;
    // The first folder is still checked and reported.
    EXPECT_NE(check.out.find(first.string()), std::string::npos) << check.out;

    const fs::path sheet = dir / "t.csv";
    const testing::ProgramResult timesheet = run({"timesheet", first.string(), second.string(), "-o", sheet.string()});
    EXPECT_EQ(timesheet.status, 2) << timesheet.err;
    EXPECT_NE(timesheet.err.find(said), std::string::npos) << timesheet.err;
    EXPECT_FALSE(fs::exists(sheet));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CopyRefused,
    ::testing::Values(CopyCase{"same_stamps", liveLines, false},
                      CopyCase{"taken_last_week", lastWeek, false},
                      CopyCase{"copy_given_first", lastWeek, true},
                      // Another order of lines and a repeated line are the same stamps.
                      CopyCase{"reordered", {liveLines[3], liveLines[0], liveLines[1], liveLines[2], liveLines[2],
                                liveLines[4], liveLines[5]}, false}),
    [](const auto& test) { return test.param.name; });

TEST_F(FolderCopies, AnotherClockSharingAStampIsNoCopy)
{
    const testing::ProgramResult result = run({"timesheet", live.string(), other.string(), "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

TEST_F(FolderCopies, FolderOfEmptyRecordsIsNoCopy)
{
    testing::writeAll(usb, {line("", "", "")});
    testing::writeAll(other, {line("", "", ""), line("", "", "")});
    const testing::ProgramResult result = run({"check", usb.string(), other.string()});
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.status, 2);
}

TEST_F(FolderCopies, FolderWithoutRecordFilesRefused)
{
    const std::string said = documents.string() + ": 記録ファイルがありません";
    const testing::ProgramResult check = run({"check", documents.string(), live.string()});
    EXPECT_EQ(check.status, 2) << check.out << check.err;
    EXPECT_NE(check.err.find(said), std::string::npos) << check.err;
    EXPECT_NE(check.out.find("結果: 問題なし"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find(documents.string()), std::string::npos) << check.out;

    const testing::ProgramResult timesheet = run({"timesheet", live.string(), documents.string(), "-o", "-"});
    EXPECT_EQ(timesheet.status, 2);
    EXPECT_NE(timesheet.err.find(said), std::string::npos) << timesheet.err;
    EXPECT_EQ(timesheet.out, "");
}

} // namespace
} // namespace stampora
