// The built stampora-records against inputs past what it can hold: more
// than the memory it may use, and lines no workbook's cell holds.
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::line;
using testing::runProgram;

const std::string program = STAMPORA_RECORDS_PROGRAM;

// A record file larger than the memory the program may use, without using
// the disk for it: a sparse file. Each command says so in Japanese, naming
// the folder where it can, and exits 2, never telling of std::bad_alloc.
TEST(InputLimits, MoreThanTheMemoryAvailableIsSaidSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not start under an address-space limit";
#else
    testing::TempDir dir;
    const fs::path records = dir / "records";
    fs::create_directory(records);
    testing::writeAll(records, {line("7", "2003/02/15 08:59", "出勤")});
    const int fd = ::open((records / "stampora.dat").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
    const std::string says = "記録が大きすぎて、このコンピューターで使えるメモリに収まりません";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{program, "check", records.string()},
          std::vector<std::string>{program, "timesheet", records.string(), "-o",
                                   (dir / "t.xlsx").string()}}) {
        const testing::ProgramResult result =
            runProgram(args, {.folder = dir.path(), .memoryLimit = rlim_t{512} << 20});
        EXPECT_EQ(result.status, 2) << args[1] << ": " << result.err;
        EXPECT_NE(result.err.find(records.string() + ": " + says), std::string::npos)
            << args[1] << ": " << result.err;
        EXPECT_EQ(result.err.find("bad_alloc"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(dir / "t.xlsx"));
#endif
}

// A corrections file larger than the memory allowed is named, not its
// folder, by every command that reads it.
TEST(InputLimits, ACorrectionsFileTooLargeForMemoryIsNamed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not start under an address-space limit";
#else
    testing::TempDir dir;
    const fs::path records = dir / "records";
    fs::create_directory(records);
    testing::writeAll(records, {line("7", "2003/02/15 08:59", "出勤")});
    const fs::path corrections = records / "stampora-corrections.csv";
    testing::writeBytes(corrections, "\xEF\xBB\xBF修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値\r\n");
    const int fd = ::open(corrections.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0);
    ::close(fd);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{program, "check", records.string()},
          std::vector<std::string>{program, "timesheet", records.string(), "-o", "-"},
          std::vector<std::string>{program, "correct", records.string(), "--add", "--number", "7", "--time",
                                   "2003-02-15 18:00", "--status", "退勤", "--reason", "押し忘れ"}}) {
        const testing::ProgramResult result =
            runProgram(args, {.folder = dir.path(), .memoryLimit = rlim_t{96} << 20});
        EXPECT_EQ(result.status, 2) << args[1] << ": " << result.err;
        EXPECT_NE(result.err.find(corrections.string() + ": ファイルが大きすぎて"), std::string::npos)
            << args[1] << ": " << result.err;
    }
    EXPECT_EQ(fs::file_size(corrections), std::uintmax_t{256} << 20);
#endif
}

// A number of 32,768 characters is no record: check names its file and
// line, and the timesheet does before it writes anything, leaves the line
// out and writes the workbook, as for any bad line. One character fewer
// fits in a cell and is written.
TEST(InputLimits, ANumberNoCellHoldsIsNamedBeforeAnythingIsWritten)
{
    testing::TempDir dir;
    const fs::path records = dir / "records";
    fs::create_directory(records);
    const std::string longest(32767, '7');
    testing::writeAll(records, {line(longest, "2003/02/15 08:59", "出勤"),
                                line(longest + "7", "2003/02/15 09:00", "出勤"),
                                line(longest, "2003/02/15 17:00", "退勤")});
    const testing::ProgramResult check = runProgram({program, "check", records.string()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find("  長すぎる社員番号: stampora.dat 2行目（社員番号が 32767 文字を超えていて、"
                             "勤務表のセルに入りません）"),
              std::string::npos)
        << check.out.substr(0, 400);

    const fs::path book = dir / "t.xlsx";
    const testing::ProgramResult sheet =
        runProgram({program, "timesheet", records.string(), "-o", book.string()});
    EXPECT_EQ(sheet.status, 1) << sheet.err;
    EXPECT_NE(sheet.err.find((records / "stampora.bak").string()
                             + " 2行目: 社員番号が 32767 文字を超えていて、勤務表のセルに入りません。"
                               "この行を除きました"),
              std::string::npos)
        << sheet.err;
    EXPECT_TRUE(fs::is_regular_file(book)) << sheet.err;
}

} // namespace
} // namespace stampora
