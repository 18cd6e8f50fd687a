// What the built stampora-records says when an output cannot be written or
// an argument is wrong: in Japanese, naming the user's file and the
// system's reason, and never a line of the spreadsheet library's own.
#include "tests/records/records_program.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/mount.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;

const std::string program = STAMPORA_RECORDS_PROGRAM;

// Enough stamps that neither output fits in a few blocks.
std::vector<std::string> busyMonth()
{
    std::vector<std::string> lines;
    for (int day = 1; day <= 28; ++day)
        for (int e = 1; e <= 200; ++e) {
            const std::string date = "2024/02/" + std::string(day < 10 ? "0" : "") + std::to_string(day);
            lines.push_back(testing::line(std::to_string(e), date + " 09:00", "出勤"));
            lines.push_back(testing::line(std::to_string(e), date + " 18:00", "退勤"));
        }
    return lines;
}

class OutputMessages : public testing::RecordsProgramTest {
protected:
    void SetUp() override
    {
        RecordsProgramTest::SetUp();
        testing::writeAll(records, busyMonth());
    }
};

// A disk that fills up while the output is written: a small tmpfs where
// one can be mounted, else a file-size limit, which the kernel reports as
// a file too large.
TEST_F(OutputMessages, FullDiskNamesTheFileAndTheReason)
{
    const bool mounted =
        ::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") == 0;
    for (const std::string name : {"t.xlsx", "t.csv"}) {
        SCOPED_TRACE(name);
        const fs::path file = out / name;
        testing::RunOptions options;
        if (!mounted)
            options.fileSizeLimit = 64 * 1024;
        const testing::ProgramResult result =
            run({"timesheet", records.string(), "-o", file.string()}, options);
        EXPECT_EQ(result.status, 2);
        const std::string reason = mounted ? "（ディスクに空きがありません）\n" : "（ファイルが大きすぎます）\n";
        EXPECT_TRUE(result.err.starts_with("stampora-records: " + file.string() + ": "))
            << result.err;
        EXPECT_TRUE(result.err.ends_with(reason)) << result.err;
        // One line: nothing of the library's, no temporary name.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_TRUE(fs::is_empty(out));
    }
    if (mounted)
        ::umount(out.c_str());
}

TEST_F(OutputMessages, DanglingRecordLinkIsNotAMissingFile)
{
    fs::remove(records / "stampora.dat");
    fs::create_symlink(dir / "gone" / "stampora.dat", records / "stampora.dat");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", records.string()},
          {"timesheet", records.string(), "-o", (out / "t.csv").string()}}) {
        const testing::ProgramResult result = run(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(result.err.find((records / "stampora.dat").string() + ": リンクですが、リンク先の "
                                  + (dir / "gone" / "stampora.dat").string() + " がありません"),
                  std::string::npos)
            << result.err;
    }
}

struct MissingValue {
    std::string name;
    std::vector<std::string> args; // "{records}" and "{out}" stand for the folders
    std::string says;
};

class OptionWithoutValue : public OutputMessages,
                           public ::testing::WithParamInterface<MissingValue> {};

TEST_P(OptionWithoutValue, SaysWhichOption)
{
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "{records}")
            arg = records.string();
        if (arg == "{out}")
            arg = (out / "t.xlsx").string();
    }
    const testing::ProgramResult result = run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "stampora-records: 使い方が正しくありません: " + GetParam().says
                              + "\n（stampora-records --help で使い方を表示します）\n");
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionWithoutValue,
    ::testing::Values(
        MissingValue{"last", {"timesheet", "{records}", "-o", "{out}", "--month"},
                     "--month の値がありません（YYYY-MM を指定してください）"},
        // Not taken as --month's value, which left -o unsaid.
        MissingValue{"before_another_option", {"timesheet", "{records}", "--month", "-o", "{out}"},
                     "--month の値がありません（YYYY-MM を指定してください）"},
        MissingValue{"short_name", {"timesheet", "{records}", "-o"},
                     "-o の値がありません（FILE を指定してください）"},
        MissingValue{"of_check", {"check", "{records}", "--staff"},
                     "--staff の値がありません（FILE を指定してください）"},
        MissingValue{"of_correct", {"correct", "{records}", "--add", "--number", "--time", "x"},
                     "--number の値がありません（N を指定してください）"}),
    [](const auto& each) { return each.param.name; });

// "-" is a value: standard output.
TEST_F(OutputMessages, DashIsAValue)
{
    const testing::ProgramResult result = run({"timesheet", records.string(), "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
}

} // namespace
} // namespace stampora
