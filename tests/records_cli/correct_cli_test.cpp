// stampora-records correct, and the corrections as the timesheet, the check
// and the workbook then show them, run as a user runs the built program.
// The record files are only ever read: byte for byte the same after each.
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::line;
using testing::readBytes;
using testing::runProgram;
using testing::writeBytes;

// Path of the built program, given at build time; run puts it in front of every argument list.
const std::string program = STAMPORA_RECORDS_PROGRAM;
// The corrections trail, kept in the records folder beside the record files.
constexpr const char* correctionsName = "stampora-corrections.csv";

// 12 forgot to clock out on the 16th; 007 worked a night shift.
const std::vector<std::string> shop{
    line("007", "2003/02/15 22:00", "出勤"), line("12", "2003/02/16 08:30", "出勤"),
    line("007", "2003/02/16 06:15", "退勤")};

// Each test gets its own temporary folder, with a records folder in it holding shop's three lines.
// Programs run with that temporary folder as their working folder.
class Correct : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path records = dir / "records";

    void SetUp() override
    {
        fs::create_directory(records);
        testing::writeAll(records, shop);
    }

    // args is taken by value so the program path can go in front.
    testing::ProgramResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), program);
        return runProgram(args, {.folder = dir.path()});
    }

    // The 追加 or 取消 of one stamp, with the reason given.
    testing::ProgramResult correct(const std::string& action, const std::string& number,
                                   const std::string& at, const std::string& status,
                                   const std::string& reason = "押し忘れ")
    {
        return run({"correct", records.string(), action, "--number", number, "--time", at,
                    "--status", status, "--reason", reason, "--by", "事務 花子"});
    }

    // The three record files' bytes end to end. Compared before and after a run, they show that
    // correct never writes them.
    std::string recordBytes() const
    {
        std::string all;
        for (const char* name : {"stampora.dat", "stampora.bak", "stampora.bak1"})
            all += readBytes(records / name);
        return all;
    }

    // Only standard output is returned; the status is not checked here.
    std::string timesheetCsv(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"timesheet", records.string(), "-o", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args).out;
    }
};

TEST_F(Correct, AForgottenClockOutAddedShowsWithItsFiguresAndUndoesByAnotherCorrection)
{
    const std::string before = recordBytes();
    const testing::ProgramResult added = correct("--add", "12", "2003-02-16 17:30", "退勤");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(recordBytes(), before);
    const std::string file = readBytes(records / correctionsName);
    // rfind with position 0 equal to 0 is a starts-with test: the trail opens with a UTF-8 byte
    // order mark and its header, ended by CRLF.
    EXPECT_EQ(file.rfind("\xEF\xBB\xBF修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値\r\n", 0), 0u);
    EXPECT_NE(file.find(",事務 花子,"), std::string::npos);
    EXPECT_NE(file.find(",追加,12,2003/02/16 17:30,退勤,押し忘れ,"), std::string::npos) << file;

    // Corrected, 12's day runs from 08:30 to 17:30, which is 9:00. All of it is 休日 on Sunday 02/16
    // and none of it is 時間外. Nine hours with no time out flags 休憩不足, and the row is marked 修正.
    EXPECT_NE(timesheetCsv().find("12,,2003/02/16,08:30,17:30,0,0:00,9:00,0:00,0:00,9:00,休憩不足、修正"),
              std::string::npos)
        << timesheetCsv();
    // --no-corrections shows the row as the clock left it.
    EXPECT_NE(timesheetCsv({"--no-corrections"}).find("12,,2003/02/16,08:30,,0,0:00,,,,,退勤なし"),
              std::string::npos);
    const testing::ProgramResult check = run({"check", records.string()});
    EXPECT_EQ(check.status, 0) << check.out;
    // check counts the trail's entries, and the trail alone is not a problem: status 0.
    EXPECT_NE(check.out.find("stampora-corrections.csv: 修正 1件"), std::string::npos) << check.out;

    // The added stamp voided: the row is as the clock left it, and marked.
    ASSERT_EQ(correct("--void", "12", "2003/02/16 17:30", "退勤", "時刻違い").status, 0);
    EXPECT_NE(timesheetCsv().find("12,,2003/02/16,08:30,,0,0:00,,,,,退勤なし"), std::string::npos)
        << timesheetCsv();
    // Voided twice: nothing left to take away.
    const testing::ProgramResult again = correct("--void", "12", "2003-02-16 17:30", "退勤");
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("取り消す打刻がありません"), std::string::npos) << again.err;
    // After all the corrections the record files are byte for byte as before.
    EXPECT_EQ(recordBytes(), before);
}

TEST_F(Correct, AnEditedLineIsAFindingAndTheTimesheetLeavesItOut)
{
    ASSERT_EQ(correct("--add", "12", "2003-02-16 17:30", "退勤").status, 0);
    ASSERT_EQ(correct("--void", "007", "2003-02-15 22:00", "出勤", "誤打刻").status, 0);
    std::string file = readBytes(records / correctionsName);
    file.replace(file.find("押し忘れ"), std::string("押し忘れ").size(), "押し忘れた");
    writeBytes(records / correctionsName, file);

    const testing::ProgramResult check = run({"check", records.string()});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("打刻修正の問題: stampora-corrections.csv 2行目（検査値が合いません"),
              std::string::npos)
        << check.out;
    // The timesheet still runs, with a warning and status 1.
    const testing::ProgramResult sheet = run({"timesheet", records.string(), "-o", "-"});
    EXPECT_EQ(sheet.status, 1);
    EXPECT_NE(sheet.err.find("警告: "), std::string::npos) << sheet.err;
    // The 退勤 was left out; the 取消 on the third line still counts, and
    // the row on the voided stamp's date says so.
    EXPECT_NE(sheet.out.find("12,,2003/02/16,08:30,,0,0:00,,,,,退勤なし\r\n"), std::string::npos) << sheet.out;
    // With 007's 22:00 出勤 voided, its 06:15 退勤 makes a row of its own, dated 02/16, with no 出勤 and
    // flagged 出勤なし、修正.
    EXPECT_NE(sheet.out.find("007,,2003/02/16,,06:15,,,,,,,出勤なし、修正\r\n"), std::string::npos)
        << sheet.out;
}

// One refused run of correct. name becomes the test name, and folder_without_records also makes it
// use an empty folder. says is looked for on standard error. corrections is the trail's content
// beforehand, or "(directory)" or "(link)" to put a folder or a link to stampora.dat in its place.
struct Refusal {
    std::string name;
    std::vector<std::string> args;   // after "correct DIR"
    std::string says;
    std::string corrections;         // the corrections file before, "" for none
};

class CorrectRefused : public Correct, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CorrectRefused, WithOneLineAndNothingWritten)
{
    if (GetParam().corrections == "(directory)")
        fs::create_directory(records / correctionsName);
    else if (GetParam().corrections == "(link)")
        fs::create_symlink("stampora.dat", records / correctionsName);
    else if (!GetParam().corrections.empty())
        writeBytes(records / correctionsName, GetParam().corrections);
    // The assignment to folder happens before the folder is made, so the run and both snapshots
    // use the empty folder.
    fs::path folder = records;
    if (GetParam().name == "folder_without_records")
        fs::create_directory(folder = dir / "empty");

    // A snapshot of names and bytes. A folder shows as "", and the link, once followed, shows
    // stampora.dat's bytes, so any change to the trail, the records or the folder's names shows
    // up.
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(folder))
        before[entry.path().filename()] = entry.is_regular_file() ? readBytes(entry.path()) : "";
    std::vector<std::string> args{"correct", folder.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const testing::ProgramResult result = run(args);
    EXPECT_EQ(result.status, 2) << result.out;
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    // Exactly one line on standard error.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
        after[entry.path().filename()] = entry.is_regular_file() ? readBytes(entry.path()) : "";
    EXPECT_EQ(after, before);
}

// The options for a 退勤 by 12 at 17:30, a stamp the clock does not hold.
const std::vector<std::string> clockOut{"--number", "12", "--time", "2003-02-16 17:30", "--status",
                                        "退勤"};

// Returns args with more appended; both are taken as copies.
std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// void_of_nothing has no trail and no such stamp to void, and folder_without_records has a folder
// with no record files. The last three put a wrong header, a folder or a link where the trail
// goes, and each message names the trail.
INSTANTIATE_TEST_SUITE_P(
    Command, CorrectRefused,
    ::testing::Values(
        Refusal{"no_reason", with({"--add"}, clockOut), "理由", ""},
        Refusal{"empty_reason", with({"--add", "--reason", ""}, clockOut), "理由", ""},
        Refusal{"no_action", with({"--reason", "x"}, clockOut), "--add か --void", ""},
        Refusal{"bad_time",
                {"--add", "--number", "12", "--time", "2003-02-30 17:30", "--status", "退勤",
                 "--reason", "x"},
                "日時", ""},
        Refusal{"bad_status",
                {"--add", "--number", "12", "--time", "2003-02-16 17:30", "--status", "帰宅",
                 "--reason", "x"},
                "区分", ""},
        Refusal{"void_of_nothing", with({"--void", "--reason", "x"}, clockOut),
                "取り消す打刻がありません", ""},
        Refusal{"folder_without_records", with({"--add", "--reason", "x"}, clockOut),
                "記録ファイル", ""},
        Refusal{"wrong_header", with({"--add", "--reason", "x"}, clockOut), correctionsName,
                "社員番号,日時\r\n"},
        Refusal{"corrections_file_a_directory", with({"--add", "--reason", "x"}, clockOut),
                correctionsName, "(directory)"},
        Refusal{"corrections_file_a_link", with({"--add", "--reason", "x"}, clockOut),
                correctionsName, "(link)"}),
    [](const ::testing::TestParamInfo<Refusal>& each) { return each.param.name; });

TEST_F(Correct, AFolderThatCannotBeWrittenIsRefusedWithTheSystemsReason)
{
    // Root ignores a folder's permission bits, so this refusal cannot happen under root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any folder";
    const std::string before = recordBytes();
    fs::permissions(records, fs::perms::owner_write, fs::perm_options::remove);
    const testing::ProgramResult result = correct("--add", "12", "2003-02-16 17:30", "退勤");
    // Write permission is given back right after the run, before any check, so the temporary
    // folder can be removed whatever the outcome.
    fs::permissions(records, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(result.status, 2);
    // The system's reason is in the message, and no trail was left behind.
    EXPECT_NE(result.err.find("権限がありません"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(records / correctionsName));
    EXPECT_EQ(recordBytes(), before);
}

TEST_F(Correct, TheWorkbookListsTheCorrectionsAfterTotalsAndInEachBook)
{
    // One 追加 makes the workbook gain a 修正履歴 sheet after 36協定 and before the numbers' books.
    ASSERT_EQ(correct("--add", "12", "2003-02-16 17:30", "退勤").status, 0);
    const fs::path book = dir / "february.xlsx";
    ASSERT_EQ(run({"timesheet", records.string(), "--month", "2003-02", "-o", book.string()}).status, 0);
    const testing::ProgramResult read = runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    std::map<std::string, std::string> cells;
    std::istringstream lines(read.out);
    for (std::string l; std::getline(lines, l);) {
        const auto tab = l.rfind('\t');
        cells[l.substr(0, tab)] = l.substr(tab + 1);
    }
    // 12's book lists its correction in rows 37 to 39, below the totals on row 35. 007's book has
    // no corrections and says so on row 38.
    const std::map<std::string, std::string> expected{
        {"sheets", "明細,集計,36協定,修正履歴,007,12"},
        {"明細\tL3", "text 休憩不足、修正 [General]"},
        {"修正履歴\tA1", "text 修正日時 [General]"},
        {"修正履歴\tH1", "text 理由 [General]"},
        {"修正履歴\tB2", "text 事務 花子 [@]"},
        {"修正履歴\tD2", "text 追加 [General]"},
        {"修正履歴\tE2", "text 12 [@]"},
        {"修正履歴\tF2", "datetime 2003-02-16 17:30 [yyyy/mm/dd hh:mm]"},
        {"修正履歴\tG2", "text 退勤 [General]"},
        {"修正履歴\tH2", "text 押し忘れ [@]"},
        {"修正履歴\tfreeze", "A2"},
        {"修正履歴\tprint", "paper 9 landscape fit 1x0 fit-to-page True titles $1:$1"},
        {"12\tA37", "text 打刻修正 [General]"},
        {"12\tA38", "text 日時 [General]"},
        {"12\tA39", "text 2003/02/16 17:30 [General]"},
        {"12\tC39", "text 追加 [General]"},
        {"12\tE39", "text 押し忘れ [General]"},
        {"12\tK39", "text 事務 花子 [General]"},
        {"007\tA38", "text この期間の打刻修正はありません [General]"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(cells[key], value) << key;
    // A2 holds when the correction was made, which differs each run, so only its cell type is
    // checked. An empty A3 means there is one entry.
    EXPECT_EQ(cells["修正履歴\tA2"].rfind("datetime ", 0), 0u) << cells["修正履歴\tA2"];
    EXPECT_EQ(cells.count("修正履歴\tA3"), 0u);
}

// Two clerks voiding one stamp at the same moment: the stamp's presence is
// decided under the corrections file's lock, so exactly one is taken and
// the other is told there is nothing left to void; the trail stays clean.
TEST_F(Correct, OfTwoVoidsOfOneStampAtOnceExactlyOneIsTaken)
{
    // Twelve rounds, each starting with no trail, give the two runs many chances to overlap;
    // SCOPED_TRACE names the failing round.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        fs::remove(records / correctionsName);
        testing::ProgramResult results[2];
        // Both threads start the program at once to void the same 08:30 出勤.
        std::thread first([&] { results[0] = correct("--void", "12", "2003-02-16 08:30", "出勤"); });
        std::thread second([&] { results[1] = correct("--void", "12", "2003-02-16 08:30", "出勤"); });
        first.join();
        second.join();
        // The two bools add up to the number of successes, which must be exactly one.
        ASSERT_EQ((results[0].status == 0) + (results[1].status == 0), 1)
            << results[0].err << results[1].err;
        const testing::ProgramResult& refused = results[0].status == 0 ? results[1] : results[0];
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("取り消す打刻がありません（12 2003/02/16 08:30 出勤）"), std::string::npos)
            << refused.err;
        // After the race, check finds nothing wrong in the trail.
        const testing::ProgramResult checked = run({"check", records.string()});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
}

// What no reading would take back is refused before anything is written;
// what is taken, every later reading takes.
struct LimitCase {
    // One value for one option of correct --add; the test's defaults fill in every other option.
    const char* name;
    const char* option;
    std::string value;
    const char* refusal;  // nullptr: taken
};

// Printing only the name keeps gtest from dumping the 32768-character values in a failure message.
std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

class CorrectLimits : public Correct, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CorrectLimits, AreTheReadersOwn)
{
    const LimitCase& c = GetParam();
    // Defaults for every option. std::map keeps them in key order, so the options are passed in
    // that order, not the order a user would type them.
    std::map<std::string, std::string> given{{"--number", "12"},
                                             {"--time", "2003-02-16 17:30"},
                                             {"--status", "退勤"},
                                             {"--reason", "押し忘れ"},
                                             {"--by", "事務 花子"}};
    // The case's option replaces its default.
    given[c.option] = c.value;
    std::vector<std::string> args{"correct", records.string(), "--add"};
    for (const auto& [option, value] : given)
        args.insert(args.end(), {option, value});
    const testing::ProgramResult result = run(args);
    // A refused value gives status 2, the reason on standard error, and no trail.
    if (c.refusal != nullptr) {
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(records / correctionsName));
        return;
    }
    // A taken value must be counted by check and read by timesheet, both with status 0.
    ASSERT_EQ(result.status, 0) << result.err;
    const testing::ProgramResult checked = run({"check", records.string()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("stampora-corrections.csv: 修正 1件"), std::string::npos) << checked.out;
    EXPECT_EQ(run({"timesheet", records.string(), "-o", "-"}).status, 0);
}

// 32767 is the most characters a spreadsheet cell holds, and one more is refused for the reason,
// the number and the name alike. Years run from 1900 to 2099. A time more than a day ahead is
// refused even though 2099 is in range.
const LimitCase limitCases[] = {
    {"reason_of_a_full_cell", "--reason", std::string(32767, 'x'), nullptr},
    {"reason_past_a_cell", "--reason", std::string(32768, 'x'), "理由が 32767 文字を超えています"},
    {"number_past_a_cell", "--number", std::string(32768, '1'), "社員番号が 32767 文字を超えています"},
    {"name_past_a_cell", "--by", std::string(32768, 'x'), "修正者が 32767 文字を超えています"},
    {"reason_of_spaces", "--reason", "   ", "理由が空白だけです"},
    {"reason_of_ideographic_spaces", "--reason", "\u3000\u3000", "理由が空白だけです"},
    {"year_1900", "--time", "1900-01-01 00:00", nullptr},
    {"year_1899", "--time", "1899-12-31 23:59", "1900 年から 2099 年"},
    {"year_1", "--time", "0001-01-01 09:00", "1900 年から 2099 年"},
    {"year_9999", "--time", "9999-12-31 09:00", "1900 年から 2099 年"},
    {"next_year", "--time", "2099-01-01 09:00", "1 日以上先"},
};

INSTANTIATE_TEST_SUITE_P(Correct, CorrectLimits, ::testing::ValuesIn(limitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& row) {
                             return std::string(row.param.name);
                         });

// A corrections file that cannot be used stops the timesheet and the check
// of its folder, saying which file and why: never a timesheet without the
// corrections the office made.
struct UnusableFileCase {
    const char* name;
    // make changes the trail in place; it is given the trail's path.
    void (*make)(const fs::path& file);
    const char* why;
};

std::ostream& operator<<(std::ostream& out, const UnusableFileCase& c) { return out << c.name; }

class UnusableCorrections : public Correct, public ::testing::WithParamInterface<UnusableFileCase> {};

TEST_P(UnusableCorrections, StopTheTimesheetOfTheFolder)
{
    // Root reads a file without permissions, so the unreadable case cannot fail under root.
    if (std::string(GetParam().name) == "unreadable" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    // A real correction comes first, so the trail exists before make spoils it.
    ASSERT_EQ(correct("--add", "12", "2003-02-16 17:30", "退勤").status, 0);
    const fs::path file = records / correctionsName;
    GetParam().make(file);
    // Both timesheet and check stop with status 2 and name the trail's path with the reason, and
    // the timesheet prints nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"timesheet", records.string(), "-o", "-"},
          std::vector<std::string>{"check", records.string()}}) {
        const testing::ProgramResult result = run(args);
        EXPECT_EQ(result.status, 2) << args[0] << result.err;
        EXPECT_NE(result.err.find(file.string() + ": " + GetParam().why), std::string::npos) << result.err;
        if (args[0] == "timesheet") {
            EXPECT_EQ(result.out, "");
        }
    }
}

// link moves the real trail to elsewhere.csv behind a relative link, so its content is still
// readable but is refused for being behind a link. fifo puts a named pipe in its place, folder a
// folder, and unreadable removes every permission bit.
const UnusableFileCase unusableFileCases[] = {
    {"link",
     [](const fs::path& f) {
         fs::rename(f, f.parent_path() / "elsewhere.csv");
         fs::create_symlink("elsewhere.csv", f);
     },
     "シンボリックリンク"},
    {"fifo",
     [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
     },
     "名前付きパイプ"},
    {"folder",
     [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
     },
     "フォルダ"},
    {"unreadable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, "開けません"},
};

INSTANTIATE_TEST_SUITE_P(Correct, UnusableCorrections, ::testing::ValuesIn(unusableFileCases),
                         [](const ::testing::TestParamInfo<UnusableFileCase>& row) {
                             return std::string(row.param.name);
                         });

// The trail opened in a spreadsheet shows what was entered: a formula-like
// field goes after an apostrophe, and the timesheet shows it as entered.
TEST_F(Correct, FormulasInTheTrailAreWrittenAfterAnApostrophe)
{
    // The number, the reason and the name all start with =, and the reason holds quotes as well.
    const testing::ProgramResult made = run({"correct", records.string(), "--add", "--number", "=2+3",
                                             "--time", "2003-02-16 17:30", "--status", "退勤", "--reason",
                                             "=HYPERLINK(\"http://x\")", "--by", "=1+1"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string trail = readBytes(records / correctionsName);
    // Each formula-like field is written after an apostrophe. The reason, which holds quotes, is
    // also CSV-quoted, with each quote doubled.
    EXPECT_NE(trail.find(",'=1+1,"), std::string::npos) << trail;
    EXPECT_NE(trail.find(",'=2+3,"), std::string::npos) << trail;
    EXPECT_NE(trail.find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << trail;
    // check accepts the trail with the apostrophes: status 0.
    const testing::ProgramResult checked = run({"check", records.string()});
    EXPECT_EQ(checked.status, 0) << checked.out;
}

TEST_F(Correct, NoCorrectionsFileNoSheet)
{
    const fs::path book = dir / "t.xlsx";
    ASSERT_EQ(run({"timesheet", records.string(), "-o", book.string()}).status, 0);
    const testing::ProgramResult read = runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    // With no trail the workbook has no 修正履歴 sheet.
    EXPECT_NE(read.out.find("sheets\t明細,集計,36協定,007,12\n"), std::string::npos) << read.out;
}

} // namespace
} // namespace stampora
