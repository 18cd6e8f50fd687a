// The built stampora-records, run as a user runs it: exit statuses, what
// it prints, the files it writes and those it must leave alone.
#include "tests/records/records_program.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::line;
using testing::readBytes;
using testing::runProgram;
using testing::writeBytes;

const std::string program = STAMPORA_RECORDS_PROGRAM;

// A folder as the clock leaves it: one employee's night shift with a break,
// another's forgotten clock-out, an empty record.
const std::vector<std::string> sound{
    line("007", "2003/02/15 22:00", "出勤"), line("12", "2003/02/16 08:30", "出勤"),
    line("007", "2003/02/16 01:00", "外出"), line("007", "2003/02/16 01:30", "復帰"),
    line("", "", ""),                        line("007", "2003/02/16 06:15", "退勤"),
    line("007", "2003/03/01 08:00", "出勤")};

// Fixture for the tests below: the folders dir, records and out and the run helper come from
// RecordsProgramTest, and each test starts with records holding the seven lines of sound.
class Cli : public testing::RecordsProgramTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since it supplies the records folder that the next line
        // fills; tests that need other records overwrite them with writeAll or writeCopies.
        RecordsProgramTest::SetUp();
        testing::writeAll(records, sound);
    }

    // Every name in the folder with its bytes.
    static std::map<std::string, std::string> contents(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] =
                entry.is_regular_file() ? readBytes(entry.path()) : "(not a file)";
        return files;
    }
};

// One row of the exit-status table. name becomes the test's name, and args may carry the
// {records}, {out} and {torn} placeholders. status is the exact exit status, and says is a piece
// of text looked for in the two streams together.
struct StatusCase {
    std::string name;
    std::vector<std::string> args;  // "{records}" and "{out}" stand for the folders
    int status;
    // An empty says always matches, since find of an empty string returns 0, so the rows with ""
    // check only the status.
    std::string says;               // in standard output or standard error
};

class ExitStatus : public Cli, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, AndWhatItSays)
{
    // The first 20 bytes of a good line: a record cut short, which the torn folder holds after one
    // whole line.
    const auto bad = line("007", "2003/02/16 06:15", "退勤").substr(0, 20);
    // The torn folder is made for every row, used or not, so the substitution below always has a
    // real path to put in.
    fs::create_directories(dir / "torn");
    testing::writeAll(dir / "torn", {sound[0], bad});

    std::vector<std::string> args;
    // Each argument is copied, and each placeholder is replaced at its first place only;
    // "{records}/nowhere" becomes the records path followed by /nowhere, a folder that does not
    // exist.
    for (std::string a : GetParam().args) {
        for (const auto& [name, path] : {std::pair{"{records}", records}, {"{out}", out},
                                         {"{torn}", dir / "torn"}})
            if (const auto at = a.find(name); at != std::string::npos)
                a.replace(at, std::string(name).size(), path.string());
        args.push_back(a);
    }
    const testing::ProgramResult result = run(args);
    // On failure both streams are printed, since the message may be on either.
    EXPECT_EQ(result.status, GetParam().status) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(GetParam().says), std::string::npos)
        << result.out << result.err;
}

// Statuses the table sets out: 0 for a clean run or --help, and 1 when the run ends with warnings
// or findings, such as a torn line or a dropped line. 2 is for a usage error, a folder or file
// that cannot be read or written, or a folder without records. check_goes_on_after_a_read_error is
// a 2 that still reports the later folder. period_of_millennia and a_century bound the --from to
// --to span at 100 years from both sides.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExitStatus,
    ::testing::Values(
        StatusCase{"check_sound", {"check", "{records}"}, 0, "結果: 問題なし"},
        StatusCase{"check_torn_line", {"check", "{torn}"}, 1, "途中で切れた行"},
        StatusCase{"check_folder_missing", {"check", "{records}/nowhere"}, 2,
                   "nowhere: フォルダを開けません"},
        StatusCase{"check_goes_on_after_a_read_error", {"check", "{out}/nowhere", "{records}"}, 2,
                   "結果: 問題なし"},
        StatusCase{"check_empty_folder", {"check", "{out}"}, 2, "out: 記録ファイルがありません"},
        StatusCase{"same_folder_twice", {"check", "{records}", "{records}/."}, 2,
                   "同じフォルダが 2 度"},
        StatusCase{"no_command", {}, 2,
                   "使い方が正しくありません: コマンド（check、timesheet、correct のどれか）を指定してください"},
        StatusCase{"unknown_option", {"check", "--all"}, 2, "使い方が正しくありません: 使えない引数があります: --all"},
        StatusCase{"help", {"timesheet", "--help"}, 0, "--month YYYY-MM"},
        StatusCase{"timesheet_without_output", {"timesheet", "{records}"}, 2, "--output を指定してください"},
        StatusCase{"timesheet_clean", {"timesheet", "{records}", "-o", "{out}/t.csv"}, 0, ""},
        StatusCase{"timesheet_with_warnings", {"timesheet", "{torn}", "-o", "{out}/t.csv"}, 1,
                   "不正な行 1 行を除きました"},
        StatusCase{"timesheet_folder_without_records", {"timesheet", "{out}", "-o", "{out}/t.csv"},
                   2, "記録ファイルがありません"},
        StatusCase{"bad_month", {"timesheet", "{records}", "--month", "2003-13", "-o", "-"}, 2,
                   "--month には YYYY-MM"},
        StatusCase{"bad_day", {"timesheet", "{records}", "--from", "2003-02-29", "-o", "-"}, 2,
                   "--from には YYYY-MM-DD"},
        StatusCase{"from_after_to",
                   {"timesheet", "{records}", "--from", "2003-03-01", "--to", "2003-02-01", "-o", "-"},
                   2, "--from の日付が --to の日付より後"},
        StatusCase{"period_of_millennia",
                   {"timesheet", "{records}", "--from", "0001-01-01", "--to", "9999-12-31", "-o", "-"},
                   2, "--from と --to の期間が長すぎます。100 年までにしてください"},
        StatusCase{"a_century",
                   {"timesheet", "{records}", "--from", "1927-01-01", "--to", "2026-12-31", "-o", "-"},
                   0, "2003/02/16"},
        StatusCase{"month_with_from",
                   {"timesheet", "{records}", "--month", "2003-02", "--from", "2003-02-01", "-o", "-"},
                   2, "使い方が正しくありません"},
        StatusCase{"unknown_output_kind", {"timesheet", "{records}", "-o", "{out}/t.ods"}, 2,
                   ".xlsx か .csv"},
        StatusCase{"encoding_for_xlsx",
                   {"timesheet", "{records}", "--encoding", "cp932", "-o", "{out}/t.xlsx"}, 2,
                   "--encoding は CSV"},
        StatusCase{"output_folder_missing", {"timesheet", "{records}", "-o", "{out}/no/t.csv"}, 2,
                   "t.csv: 保存先のフォルダ "},
        // No one may make a file in /sys, whoever runs the test.
        StatusCase{"output_folder_unwritable", {"timesheet", "{records}", "-o", "/sys/t.csv"}, 2,
                   "/sys/t.csv: 保存先のフォルダにファイルを作れません（"},
        StatusCase{"weekly_hours_the_law_does_not_know",
                   {"timesheet", "{records}", "--weekly-hours", "42", "-o", "-"}, 2,
                   "--weekly-hours には 40 か 44"},
        StatusCase{"unknown_legal_day_off", {"timesheet", "{records}", "--holiday", "日曜日", "-o", "-"},
                   2, "--holiday には"},
        StatusCase{"week_cannot_start_on_none",
                   {"timesheet", "{records}", "--week-start", "none", "-o", "-"}, 2,
                   "--week-start には"},
        StatusCase{"closing_day_past_the_28th",
                   {"timesheet", "{records}", "--closing-day", "31", "-o", "-"}, 2,
                   "--closing-day には 1 から 28 の日か 末"},
        StatusCase{"agreement_start_not_a_month",
                   {"timesheet", "{records}", "--agreement-start", "13", "-o", "{out}/t.xlsx"}, 2,
                   "--agreement-start には 1 から 12 の月"},
        StatusCase{"agreement_start_without_a_value",
                   {"timesheet", "{records}", "-o", "{out}/t.xlsx", "--agreement-start"}, 2,
                   "使い方が正しくありません"},
        StatusCase{"pay_month_closing_on_the_20th",
                   {"timesheet", "{records}", "--closing-day", "20", "--month", "2003-03",
                    "--agreement-start", "1", "--special-clause", "-o", "-"},
                   0, ""},
        StatusCase{"settings_in_english_and_44_hours",
                   {"timesheet", "{records}", "--holiday", "sat", "--week-start", "Mon",
                    "--weekly-hours", "44", "-o", "-"},
                   0, ""}),
    [](const ::testing::TestParamInfo<StatusCase>& row) { return row.param.name; });

// Output on "-" goes to standard output as UTF-8 CSV with a byte order mark and CRLF line ends,
// and --month 2003-02 drops the 03/01 row. 007's row is dated by its 出勤 on 02/15. 22:00 to 06:15
// is 8:15, less the 0:30 out, giving 7:45. 22:00 to 05:00 less the 0:30 gives 深夜 6:30. The Sunday
// part, 00:00 to 06:15 less 0:30, gives 休日 5:45. 12 has no 退勤, so its figures are empty and the
// row carries 退勤なし.
TEST_F(Cli, CsvOnStandardOutputForOneMonth)
{
    const testing::ProgramResult result =
        run({"timesheet", records.string(), "--month", "2003-02", "-o", "-"});
    // ASSERT stops here, so a failed run does not also print a long mismatch of the output.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "\xEF\xBB\xBF社員番号,氏名,日付,出勤,退勤,外出回数,外出時間,勤務時間,時間外,深夜,休日,注意\r\n"
              "007,,2003/02/15,22:00,2003/02/16 06:15,1,0:30,7:45,0:00,6:30,5:45,休憩不足\r\n"
              "12,,2003/02/16,08:30,,0,0:00,,,,,退勤なし\r\n");
}

// Closing on the 15th, the pay month 2003-03 is 2003/02/16 to 2003/03/15.
TEST_F(Cli, PayMonthClosingOnAGivenDay)
{
    // With closing day 15, the 02/15 shift falls outside even though its 退勤 is on 02/16, since
    // rows go by their 出勤 date. 12's 02/16 row and 007's 03/01 row fall inside.
    const testing::ProgramResult result =
        run({"timesheet", records.string(), "--month", "2003-03", "--closing-day", "15", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("2003/02/15"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("12,,2003/02/16,08:30"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("007,,2003/03/01,08:00"), std::string::npos) << result.out;
}

// With cp932 no UTF-8 byte order mark comes first: the output begins with the header's first field
// in code page 932 bytes. --from 2003-03-01 leaves 007's 03/01 row, which is found whole between
// CRLF line ends.
TEST_F(Cli, CsvInCodePage932)
{
    const testing::ProgramResult result = run({"timesheet", records.string(), "--from",
                                               "2003-03-01", "--encoding", "cp932", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, 8), "\x8E\xD0\x88\xF5\x94\xD4\x8D\x86"); // 社員番号
    EXPECT_NE(result.out.find("\r\n007,,2003/03/01,08:00,,0,0:00,,,,,\x91\xDE\x8B\xCE\x82\xC8\x82\xB5\r\n"),
              std::string::npos);
}

// The workbook read back by a real reader, openpyxl: values and the cell
// types a spreadsheet sees.
TEST_F(Cli, XlsxReadBackWithItsCellTypes)
{
    // The workbook goes to the out folder. The reader script named at build time then prints one
    // fact per line: a key, then its value after the last tab.
    const fs::path book = out / "february.xlsx";
    const testing::ProgramResult result =
        run({"timesheet", records.string(), "--month", "2003-02", "-o", book.string()});
    ASSERT_EQ(result.status, 0) << result.err;

    const testing::ProgramResult read =
        runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    std::map<std::string, std::string> cells;
    std::istringstream lines(read.out);
    for (std::string l; std::getline(lines, l);) {
        // Keys such as 明細, a tab, then A1 hold a tab themselves, so the split is at the last one.
        // A line with no tab gives npos, and npos + 1 wraps to 0, so that line becomes both key
        // and value.
        const auto tab = l.rfind('\t');
        cells[l.substr(0, tab)] = l.substr(tab + 1);
    }
    // Durations are in minutes: 465 is 7:45, 390 is 6:30 and 345 is 5:45, the same figures as the
    // CSV row. The 明細 filter A1:L3 spans the header and February's two rows. 007's 36協定 rows start
    // at April 2002 on row 5, so its February is row 15 and its March row 16; 173 there is half of
    // 345, 172.5, rounded up. In a number's book, day d of February is on row d + 3.
    const std::map<std::string, std::string> expected{
        {"sheets", "明細,集計,36協定,007,12"},
        {"明細\tfreeze", "A2"},
        {"明細\tfilter", "A1:L3"},
        {"明細\tA1", "text 社員番号 [General]"},
        {"明細\tL1", "text 注意 [General]"},
        {"明細\tA2", "text 007 [@]"},
        {"明細\tB1", "text 氏名 [General]"},
        {"明細\tC2", "datetime 2003-02-15 00:00 [yyyy/mm/dd]"},
        {"明細\tD2", "datetime 2003-02-15 22:00 [hh:mm]"},
        {"明細\tE2", "datetime 2003-02-16 06:15 [yyyy/mm/dd hh:mm]"},
        {"明細\tF2", "number 1 [General]"},
        {"明細\tG2", "duration 30min [[h]:mm]"},
        {"明細\tH2", "duration 465min [[h]:mm]"},
        // Saturday 22:00 to Sunday 06:15 with half an hour out at 01:00.
        {"明細\tI2", "duration 0min [[h]:mm]"},
        {"明細\tJ2", "duration 390min [[h]:mm]"},
        {"明細\tK2", "duration 345min [[h]:mm]"},
        {"明細\tL2", "text 休憩不足 [General]"},
        {"明細\tA3", "text 12 [@]"},
        {"明細\tD3", "datetime 2003-02-16 08:30 [hh:mm]"},
        {"明細\tL3", "text 退勤なし [General]"},
        {"集計\tB1", "text 2003/02/01〜2003/02/28 [General]"},
        {"集計\tB2", "text 週の起算日 日曜日、法定休日 日曜日、週の法定労働時間 40 時間、締め日 末日、"
                     "36協定の起算月 4月、特別条項 なし [General]"},
        {"集計\tfreeze", "A5"},
        {"集計\tfilter", "A4:P6"},
        {"集計\tJ4", "text 注意のある行 [General]"},
        {"集計\tA5", "text 007 [@]"},
        {"集計\tC5", "datetime 2003-02-01 00:00 [yyyy/mm]"},
        {"集計\tD5", "number 1 [General]"},
        {"集計\tE5", "duration 465min [[h]:mm]"},
        {"集計\tF5", "duration 0min [[h]:mm]"},
        {"集計\tH5", "duration 345min [[h]:mm]"},
        {"集計\tI5", "duration 390min [[h]:mm]"},
        {"集計\tJ5", "number 1 [General]"},
        {"集計\tJ6", "number 1 [General]"},
        // Of them, the rows that need a correction: 12's missing 退勤, not
        // 007's short break.
        {"集計\tK4", "text 要修正 [General]"},
        {"集計\tK5", "number 0 [General]"},
        {"集計\tK6", "number 1 [General]"},
        // The month's 36協定 figures after them: 休日 counts in 時間外+休日;
        // no average in the records' first month.
        {"集計\tP4", "text 上限 [General]"},
        {"集計\tL5", "duration 345min [[h]:mm]"},
        {"集計\tN5", "duration 0min [[h]:mm]"},
        {"集計\tO5", "number 0 [General]"},
        // Each number through the agreement year from April, months before
        // the records empty; March averages February with itself.
        {"36協定\tA4", "text 社員番号 [General]"},
        {"36協定\tI4", "text 上限 [General]"},
        {"36協定\tB5", "datetime 2002-04-01 00:00 [yyyy/mm]"},
        {"36協定\tA15", "text 007 [@]"},
        {"36協定\tB15", "datetime 2003-02-01 00:00 [yyyy/mm]"},
        {"36協定\tD15", "duration 345min [[h]:mm]"},
        {"36協定\tE15", "duration 345min [[h]:mm]"},
        {"36協定\tF16", "duration 173min [[h]:mm]"},
        {"36協定\tA28", "text 12 [@]"},
        // An attendance book per number: every day of the month, the rows
        // on theirs.
        {"007\tD1", "text 007 [@]"},
        {"007\tA4", "datetime 2003-02-01 00:00 [yyyy/mm/dd]"},
        {"007\tB4", "text 土 [General]"},
        {"007\tA18", "datetime 2003-02-15 00:00 [yyyy/mm/dd]"},
        {"007\tC18", "datetime 2003-02-15 22:00 [hh:mm]"},
        {"007\tJ18", "duration 345min [[h]:mm]"},
        {"007\tA31", "datetime 2003-02-28 00:00 [yyyy/mm/dd]"},
        // The month's totals under the days, each under its column.
        {"007\tA35", "datetime 2003-02-01 00:00 [yyyy/mm]"},
        {"007\tC35", "number 1 [General]"},
        {"007\tG35", "duration 465min [[h]:mm]"},
        {"007\tI35", "duration 390min [[h]:mm]"},
        {"007\tJ35", "duration 345min [[h]:mm]"},
        {"007\tE35", "number 0 [General]"},
        {"12\tC19", "datetime 2003-02-16 08:30 [hh:mm]"},
        {"12\tK19", "text 退勤なし [General]"},
        // Printed one A4 page wide, the header row on every page; a month's
        // book on one page.
        {"明細\tprint", "paper 9 landscape fit 1x0 fit-to-page True titles $1:$1"},
        {"集計\tprint", "paper 9 landscape fit 1x0 fit-to-page True titles $4:$4"},
        {"36協定\tprint", "paper 9 landscape fit 1x0 fit-to-page True titles $4:$4"},
        {"007\tprint", "paper 9 portrait fit 1x1 fit-to-page True titles $3:$3"},
    };
    // operator[] adds an empty value for a key the reader did not print, so a missing cell fails
    // with its key shown.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(cells[key], value) << key;
    // Nothing beyond: a shift with no 退勤 has no 退勤 and no worked time.
    EXPECT_EQ(cells.count("明細\tE3"), 0u);
    for (const char* column : {"H", "I", "J", "K"})
        EXPECT_EQ(cells.count(std::string("明細\t") + column + "3"), 0u) << column;
    // No third data row, because the March line is outside --month.
    EXPECT_EQ(cells.count("明細\tA4"), 0u);
    // Row 17 of 007's book is 02/14, a day without stamps.
    EXPECT_EQ(cells.count("007\tC17"), 0u);
    EXPECT_EQ(cells.count("集計\tM5"), 0u);
    EXPECT_EQ(cells.count("36協定\tC5"), 0u);
    EXPECT_EQ(cells.count("36協定\tA29"), 0u);
    // Wide enough for the 退勤 with its date, and for the flags.
    EXPECT_GE(std::stoi(cells["明細\twidth E"]), 16);
    EXPECT_GE(std::stoi(cells["明細\twidth L"]), 8);
}

// Three runs. Two start in the records folder with no folder argument and read it as their folder.
// One writes a workbook to out. The folder's names and bytes must be the same before and after.
TEST_F(Cli, NothingIsCreatedOrChangedInTheRecordFolder)
{
    const auto before = contents(records);
    EXPECT_EQ(run({"check"}, {.folder = records}).status, 0);
    EXPECT_EQ(run({"timesheet", "-o", "-"}, {.folder = records}).status, 0);
    EXPECT_EQ(run({"timesheet", records.string(), "-o", (out / "t.xlsx").string()}).status, 0);
    EXPECT_EQ(contents(records), before);
}

// Two outputs that are record files under other names: a symbolic link to stampora.dat and a hard
// link to stampora.bak, both outside the records folder, so neither name nor folder gives them
// away. Each is refused with status 2, the link stays a link rather than being replaced, and the
// record files keep their bytes.
TEST_F(Cli, OutputThatIsARecordFileIsRefused)
{
    fs::create_symlink(records / "stampora.dat", out / "link.csv");
    fs::create_hard_link(records / "stampora.bak", out / "hard.xlsx");
    const auto before = contents(records);
    for (const std::string target : {"link.csv", "hard.xlsx"}) {
        const testing::ProgramResult result =
            run({"timesheet", records.string(), "-o", (out / target).string()});
        EXPECT_EQ(result.status, 2) << target;
        EXPECT_NE(result.err.find("には書き込みません"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(fs::is_symlink(out / "link.csv"));
    EXPECT_EQ(contents(records), before);
}

TEST_F(Cli, OutputInTheRecordFolderNamedByTheUserIsWritten)
{
    // With no folder argument the working folder is read, and a relative -o lands there too. An
    // output the user names in the records folder is written, leaving four entries: the three
    // others and march.csv.
    const testing::ProgramResult result = run({"timesheet", "-o", "march.csv"}, {.folder = records});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(records / "march.csv"));
    EXPECT_EQ(contents(records).size(), 4u);
}

// A full run needs far more than 4096 bytes: 28 days of 100 numbers is 2800 lines. fileSizeLimit
// makes the write fail part way. The old content must survive, and out must hold only t.csv, so no
// temporary file stays behind.
TEST_F(Cli, FailedOutputLeavesTheOldFileAndNoTemporaryFile)
{
    const fs::path target = out / "t.csv";
    writeBytes(target, "the old timesheet");
    // Enough for the first block of the file but not for all of it.
    std::vector<std::string> many;
    for (int day = 1; day <= 28; ++day) {
        char at[32];
        std::snprintf(at, sizeof at, "2003/02/%02d 08:00", day);
        for (int n = 0; n < 100; ++n)
            many.push_back(line(std::to_string(n), at, "出勤"));
    }
    testing::writeAll(records, many);
    const testing::ProgramResult result =
        run({"timesheet", records.string(), "-o", target.string()}, {.fileSizeLimit = 4096});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("t.csv: 書き込めません"), std::string::npos) << result.err;
    EXPECT_EQ(readBytes(target), "the old timesheet");
    EXPECT_EQ(contents(out).size(), 1u);
}

// The workbook's writer gives its reasons in English; the clerk reads them
// in Japanese, about the file they chose.
TEST_F(Cli, FailedWorkbookSaysWhyInJapanese)
{
    std::vector<std::string> many;
    for (int n = 0; n < 300; ++n)
        many.push_back(line(std::to_string(n), "2003/02/03 08:00", "出勤"));
    testing::writeAll(records, many);
    const testing::ProgramResult result =
        run({"timesheet", records.string(), "-o", (out / "t.xlsx").string()}, {.fileSizeLimit = 4096});
    EXPECT_EQ(result.status, 2);
    // Ours is all Japanese, and the writer's own lines are kept off.
    const std::size_t ours = result.err.find("t.xlsx: ");
    ASSERT_NE(ours, std::string::npos) << result.err;
    const std::string said = result.err.substr(ours, result.err.find('\n', ours) - ours);
    EXPECT_NE(said.find("（ファイルが大きすぎます）"), std::string::npos) << said;
    EXPECT_EQ(said.find("rror"), std::string::npos) << said;
    EXPECT_EQ(contents(out).size(), 0u);
}

// Writes to /dev/full fail with no space left on the device. Both a report and a CSV on standard
// output must end with status 2 and say so, rather than exit 0 with the output lost.
TEST_F(Cli, FullStandardOutputIsAnError)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", records.string()},
          std::vector<std::string>{"timesheet", records.string(), "-o", "-"}}) {
        const testing::ProgramResult result = run(args, {.standardOutput = "/dev/full"});
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(result.err.find("標準出力に書き込めません"), std::string::npos) << result.err;
    }
}

// stampora.bak replaced by a folder makes the read fail. The run stops with status 2 before
// writing, so t.csv keeps its old bytes and out holds only it.
TEST_F(Cli, ReadErrorWritesNothing)
{
    const fs::path target = out / "t.csv";
    writeBytes(target, "the old timesheet");
    fs::remove(records / "stampora.bak");
    fs::create_directory(records / "stampora.bak");
    const testing::ProgramResult result = run({"timesheet", records.string(), "-o", target.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("stampora.bak: ファイルではなくフォルダです"), std::string::npos)
        << result.err;
    EXPECT_EQ(readBytes(target), "the old timesheet");
    EXPECT_EQ(contents(out).size(), 1u);
}

// A clock appending holds the file's write lock from before its first byte
// to after its last; the tool waits for it instead of seeing half a line.
TEST_F(Cli, WaitsForAClockThatIsAppending)
{
    // The line the child appends: half goes in before check starts, and the rest goes in after.
    const std::string next = line("12", "2003/02/16 17:00", "退勤");
    // .bak and .bak1 have the line already; .dat is being written.
    testing::writeCopies(records, {testing::joined(sound), testing::joined(sound) + next,
                                   testing::joined(sound) + next});
    // The child writes one byte to this pipe once the lock is held and half the line is in the
    // file, so check starts only then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t clock = ::fork();
    ASSERT_GE(clock, 0);
    // The child locks the whole of stampora.dat: a zeroed flock means start 0 and length 0, which
    // covers to the end and beyond. It then writes half the line, signals, waits 700 ms, writes
    // the rest and exits, and close releases the lock. _exit skips the exit handlers and stdio
    // buffers that the fork copied.
    if (clock == 0) {
        const int fd = ::open((records / "stampora.dat").c_str(), O_WRONLY | O_APPEND);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0)
            ::_exit(1);
        const std::size_t half = next.size() / 2;
        if (::write(fd, next.data(), half) != static_cast<ssize_t>(half) || ::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        if (::write(fd, next.data() + half, next.size() - half)
            != static_cast<ssize_t>(next.size() - half))
            ::_exit(1);
        ::_exit(::close(fd) == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    // The parent closed its write end first, so a child that dies before signalling gives end of
    // file here. The read then returns 0 and the test fails instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // check must wait for the lock and then see the whole file: the seven lines of sound plus the
    // appended one make 8.
    const testing::ProgramResult result = run({"check", records.string()});
    int status = 0;
    ::waitpid(clock, &status, 0);
    // The child must have written both halves and closed without error for the 8 lines to be
    // there.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("stampora.dat: 8行"), std::string::npos) << result.out;
}

// With a 社員名簿: names on every sheet, the one who never stamped on them
// too, and the number nobody on the list owns named on standard error.
TEST_F(Cli, StaffListNamesEveryoneAndWarnsOfNumbersNobodyOwns)
{
    // A list with 007 and 40. 12 stamped but is not on it; 40 is on it, hired 2003/02/10, with no
    // stamps.
    const fs::path staff = dir / "staff.csv";
    writeBytes(staff, "社員番号,氏名,入社日\r\n007,山田 太郎,\r\n40,高橋 次郎,2003/02/10\r\n");
    const fs::path book = out / "february.xlsx";
    const testing::ProgramResult result = run({"timesheet", records.string(), "--month", "2003-02",
                                               "--staff", staff.string(), "-o", book.string()});
    // The unknown number is a warning with status 1, and it is the only line on standard error.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "stampora-records: 警告: 社員番号 12 の 1 行は名簿にありません\n");

    const testing::ProgramResult read =
        runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // The list adds a sheet for 40 and puts names on the 明細, the 集計 and each book. 12's flag gets
    // 名簿にない joined after a 、, and 40 gets zero figures and a full month of days.
    for (const std::string cell : {"sheets\t明細,集計,36協定,007,12,40",
                                   "明細\tB2\ttext 山田 太郎 [General]",
                                   "明細\tL3\ttext 退勤なし、名簿にない [General]",
                                   "集計\tB5\ttext 山田 太郎 [General]",
                                   "集計\tA7\ttext 40 [@]", "集計\tB7\ttext 高橋 次郎 [General]",
                                   "集計\tD7\tnumber 0 [General]",
                                   "集計\tE7\tduration 0min [[h]:mm]",
                                   "007\tF1\ttext 山田 太郎 [@]",
                                   "40\tF1\ttext 高橋 次郎 [@]",
                                   "40\tA31\tdatetime 2003-02-28 00:00 [yyyy/mm/dd]"})
        EXPECT_NE(read.out.find(cell + "\n"), std::string::npos) << cell << "\n" << read.out;
    // 40's book has no clock-in on the first day's row, C4: 40 never stamped.
    EXPECT_EQ(read.out.find("40\tC4\t"), std::string::npos) << "a blank book";
    EXPECT_EQ(read.out.find("12\tF1\t"), std::string::npos) << "no name for 12";

    // The same in the CSV: the number nobody owns keeps an empty name.
    const testing::ProgramResult csv =
        run({"timesheet", records.string(), "--month", "2003-02", "--staff", staff.string(), "-o", "-"});
    EXPECT_EQ(csv.status, 1);
    EXPECT_NE(csv.out.find("\r\n007,山田 太郎,2003/02/15,22:00,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n12,,2003/02/16,08:30,"), std::string::npos) << csv.out;
}

// A list with a problem is refused whole, naming its file and line; nothing
// is written.
TEST_F(Cli, StaffListWithAProblemWritesNothing)
{
    const fs::path staff = dir / "staff.csv";
    writeBytes(staff, "社員番号,氏名\r\n007,山田 太郎\r\n007,佐藤 花子\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"timesheet", records.string(), "--staff", staff.string(), "-o",
                                   (out / "t.xlsx").string()},
          std::vector<std::string>{"check", records.string(), "--staff", staff.string()},
          std::vector<std::string>{"timesheet", records.string(), "--staff",
                                   (dir / "none.csv").string(), "-o", "-"}}) {
        const testing::ProgramResult result = run(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_NE(result.err.find("stampora-records: " + (args[3].find("none") == std::string::npos
                                                               ? staff.string() + " の 3 行目"
                                                               : (dir / "none.csv").string())),
                  std::string::npos)
            << result.err;
        // Exactly one newline: the whole refusal is one message.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // None of the three runs wrote anything to out.
    EXPECT_TRUE(fs::is_empty(out));
}

// A FIFO or a device named as the list is refused at once, saying what it
// is: nothing waits for a writer that never comes or reads without end.
TEST_F(Cli, StaffListThatIsNoFileIsRefusedAtOnce)
{
    // Opening a FIFO for reading waits for a writer, and /dev/zero never ends, so a program that
    // read either would hang or run on. The five-second bound and the exact message show the
    // file's type is looked at before it is read.
    const fs::path fifo = dir / "staff.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path staff;
        const char* what;
    } cases[] = {{fifo, "名前付きパイプ（FIFO）です"}, {"/dev/zero", "デバイスです"}};
    for (const auto& c : cases) {
        for (const char* command : {"check", "timesheet"}) {
            const auto started = std::chrono::steady_clock::now();
            std::vector<std::string> args{command, records.string(), "--staff", c.staff.string()};
            // timesheet also needs an output; check takes none.
            if (std::string_view(command) == "timesheet")
                args.insert(args.end(), {"-o", (out / "t.xlsx").string()});
            const testing::ProgramResult result = run(args);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
            EXPECT_EQ(result.status, 2) << command;
            EXPECT_EQ(result.err, "stampora-records: " + c.staff.string()
                                      + ": 読みません（通常のファイルでなく、" + c.what + "）\n");
        }
    }
    EXPECT_TRUE(fs::is_empty(out));
}

// check --staff: after each folder's report, the numbers the list lacks,
// the leading-zero twin named.
TEST_F(Cli, CheckWithStaffListReportsNumbersNobodyOwns)
{
    // The list says 7 and the records say 007. They are not the same number, so 007's lines are
    // reported and the near match is named, with status 1 for the finding.
    const fs::path staff = dir / "staff.csv";
    writeBytes(staff, "社員番号,氏名\n7,山田 太郎\n12,佐藤 花子\n");
    const testing::ProgramResult found = run({"check", records.string(), "--staff", staff.string()});
    EXPECT_EQ(found.status, 1) << found.err;
    EXPECT_NE(found.out.find("\n社員名簿 " + staff.string()
                             + ":\n  社員番号 007 の 2 行は名簿にありません。"
                               "記録の 007 は名簿の 7 と別の番号です\n"),
              std::string::npos)
        << found.out;

    // With 007 on the list every number is owned, giving status 0 and the line that says there is
    // nothing to report.
    writeBytes(staff, "社員番号,氏名\n007,山田 太郎\n12,佐藤 花子\n");
    const testing::ProgramResult clean = run({"check", records.string(), "--staff", staff.string()});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("名簿にない番号、在籍期間外の行はありません"), std::string::npos);
}

} // namespace
} // namespace stampora
