// The corrections file as written by appendCorrections and read back by
// readCorrections: its bytes, its 検査値 chain against lines changed,
// inserted and removed, and the lines it cannot read.
#include "records/base/calendar.h"
#include "records/base/csv_fields.h"
#include "records/corrections/correction_time.h"
#include "records/corrections/corrections_append.h"
#include "records/corrections/corrections_file.h"
#include "records/base/sha256_text.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace stampora::records {
namespace {

using testing::readBytes;
using testing::writeBytes;

// The header bytes; its first three bytes are the UTF-8 byte order mark.
const std::string head(correctionsHead);

// Every batch made here has the same time, by, login and, unless given, reason, so written bytes
// can be compared exactly.
CorrectionBatch batch(std::vector<CorrectionLine> lines, std::string reason = "打刻忘れ")
{
    return {"2026-12-13T10:15:30+09:00", "山田", "clerk", std::move(reason), std::move(lines)};
}

// A correction line that adds a stamp of the given number, time and status.
CorrectionLine add(std::string number, std::string at, std::string status)
{
    return {CorrectionAction::Add, {std::move(number), std::move(at), std::move(status)}};
}

// Splits a file's bytes at each LF, keeping the line ends.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::vector<std::uint32_t> correctionLines(const CorrectionsFile& file)
{
    std::vector<std::uint32_t> lines;
    for (const Correction& c : file.corrections)
        lines.push_back(c.line);
    return lines;
}

// Line numbers of the findings, in the order they are reported.
std::vector<std::uint32_t> findingLines(const CorrectionsFile& file)
{
    std::vector<std::uint32_t> lines;
    for (const CorrectionFinding& f : file.findings)
        lines.push_back(f.line);
    return lines;
}

class CorrectionsFolder : public ::testing::Test {
protected:
    // A record file is in place so appends accept the folder.
    void SetUp() override { writeBytes(dir / "stampora.dat", testing::line("305", "2026/12/12 09:00", "出勤")); }

    std::string bytes() const { return readBytes(dir / std::string(correctionsFileName)); }

    testing::TempDir dir;
};

TEST(Sha256Text, KnownDigestsWholeOrInTwoParts)
{
    // The well-known SHA-256 digests of "abc" and of the empty string, in lowercase hex.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The two-part form hashes the two texts one after the other, as if joined.
    EXPECT_EQ(sha256Hex("ab", "c"), sha256Hex("abc"));
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(isSha256Hex(sha256Hex("x")));
    // Only lowercase hex is taken as a digest: 64 uppercase letters are refused.
    EXPECT_FALSE(isSha256Hex(std::string(64, 'A')));
}

TEST_F(CorrectionsFolder, WrittenBytesAreAQuotedChainedCsvThatReadsBack)
{
    // A reason with quotes and a comma, and a name with a comma, so both must be written as quoted
    // fields.
    CorrectionBatch first = batch({add("305", "2026/12/12 18:00", "退勤")},
                                  "\"打ち忘れ\", 本人申告");
    first.by = "山田, 花子";
    appendCorrections(dir.path(), first);
    appendCorrections(dir.path(), batch(changeOfStamp({"305", "2026/12/12 09:00", "出勤"},
                                                      {"305", "2026/12/12 09:00", "退勤"}),
                                        "区分の押し間違い"));

    const std::vector<std::string> lines = linesOf(bytes());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBF修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値\r\n");
    // Eight fields, each followed by a comma; the quoted reason has its inner quotes doubled.
    const std::string fields = "2026-12-13T10:15:30+09:00,\"山田, 花子\",clerk,追加,305,"
                               "2026/12/12 18:00,退勤,\"\"\"打ち忘れ\"\", 本人申告\",";
    // The first line's 検査値 is the SHA-256 of the header's bytes followed by its own fields,
    // trailing comma included.
    EXPECT_EQ(lines[1], fields + sha256Hex(head, fields) + "\r\n");
    const std::string voided = "2026-12-13T10:15:30+09:00,山田,clerk,取消,305,2026/12/12 09:00,出勤,"
                               "区分の押し間違い,";
    // Each later line's 検査値 hashes the previous line's 64-digit 検査値 followed by its own fields,
    // chaining every line to the one before it.
    EXPECT_EQ(lines[2], voided + sha256Hex(lines[1].substr(fields.size(), 64), voided) + "\r\n");
    EXPECT_TRUE(lines[3].starts_with("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,"
                                     "2026/12/12 09:00,退勤,区分の押し間違い,"));

    const CorrectionsFile file = readCorrections(dir.path());
    EXPECT_TRUE(file.begun);
    EXPECT_TRUE(file.findings.empty()) << findingText(file.findings.front());
    ASSERT_EQ(file.corrections.size(), 3u);
    const Correction& c = file.corrections[0];
    EXPECT_EQ(c.line, 2u);
    EXPECT_EQ(c.by, "山田, 花子");
    EXPECT_EQ(c.login, "clerk");
    EXPECT_EQ(c.action, CorrectionAction::Add);
    EXPECT_EQ(c.number, "305");
    // Times are compared as minutes, so the text is parsed the same way it was written.
    EXPECT_EQ(c.minute, stampMinute(*parseStampTime("2026/12/12 18:00")));
    EXPECT_EQ(c.kind, StampKind::ClockOut);
    EXPECT_EQ(c.reason, "\"打ち忘れ\", 本人申告");
    EXPECT_EQ(file.corrections[1].action, CorrectionAction::Void);
    EXPECT_EQ(file.corrections[1].kind, StampKind::ClockIn);
    EXPECT_EQ(file.corrections[2].kind, StampKind::ClockOut);
    EXPECT_EQ(correctionLines(file), (std::vector<std::uint32_t>{2, 3, 4}));
}

// Five corrections on lines 2 to 6, then the file edited by hand.
struct TamperCase {
    const char* name;
    std::vector<std::string> (*edit)(std::vector<std::string> lines);
    std::vector<std::uint32_t> reported;  // lines whose 検査値 does not match
    std::vector<std::uint32_t> read;      // lines returned as corrections
    // The fault every reported line must have; most edits give a mismatch.
    CorrectionFault fault = CorrectionFault::ChecksumMismatch;
    std::uint32_t after = 0;              // for OutOfPlace: the line named
};

std::ostream& operator<<(std::ostream& out, const TamperCase& c) { return out << c.name; }

class Tampered : public CorrectionsFolder, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(Tampered, OnlyTheLinesTouchedAreReportedAndSkipped)
{
    const TamperCase& c = GetParam();
    for (int i = 0; i < 5; ++i)
        appendCorrections(dir.path(), batch({add("305", "2026/12/0" + std::to_string(i + 1) + " 18:00", "退勤")}));
    std::string edited;
    for (const std::string& line : c.edit(linesOf(bytes())))
        edited += line;
    // Parsed from the edited bytes in memory; the path only names the file in findings.
    const CorrectionsFile file = parseCorrections(edited, dir / std::string(correctionsFileName));
    EXPECT_EQ(findingLines(file), c.reported);
    for (const CorrectionFinding& f : file.findings) {
        EXPECT_EQ(f.fault, c.fault) << findingText(f);
        EXPECT_EQ(f.after, c.after) << findingText(f);
    }
    EXPECT_EQ(correctionLines(file), c.read);
}

std::string replaced(std::string line, const std::string& from, const std::string& to)
{
    return line.replace(line.find(from), from.size(), to);
}

const TamperCase tamperCases[] = {
    {"untouched", [](std::vector<std::string> l) { return l; }, {}, {2, 3, 4, 5, 6}},
    {"reason_changed",
     [](std::vector<std::string> l) {
         l[3] = replaced(l[3], "打刻忘れ", "本人の申告");
         return l;
     },
     {4}, {2, 3, 5, 6}},
    {"time_changed",
     [](std::vector<std::string> l) {
         l[2] = replaced(l[2], "18:00", "17:00");
         return l;
     },
     {3}, {2, 4, 5, 6}},
    {"line_inserted",
     [](std::vector<std::string> l) {
         l.insert(l.begin() + 3, replaced(l[2], "18:00", "19:00"));
         return l;
     },
     {4}, {2, 3, 5, 6, 7}},
    {"line_copied_twice",
     [](std::vector<std::string> l) {
         l.insert(l.begin() + 3, l[2]);
         return l;
     },
     {4}, {2, 3, 5, 6, 7}},
    {"line_removed",
     [](std::vector<std::string> l) {
         l.erase(l.begin() + 3);
         return l;
     },
     {4}, {2, 3, 5}},
    {"first_line_removed",
     [](std::vector<std::string> l) {
         l.erase(l.begin() + 1);
         return l;
     },
     {2}, {3, 4, 5}},
    // The line moved up is named, with the line it belongs after; the
    // lines around it, the one after them too, are taken.
    {"lines_swapped",
     [](std::vector<std::string> l) {
         std::swap(l[2], l[3]);
         return l;
     },
     {3}, {2, 4, 5, 6}, CorrectionFault::OutOfPlace, 4},
    {"line_moved_up_by_three",
     [](std::vector<std::string> l) {
         std::rotate(l.begin() + 2, l.begin() + 5, l.begin() + 6);
         return l;
     },
     {3}, {2, 4, 5, 6}, CorrectionFault::OutOfPlace, 6},
    // The next line was chained to the 検査値 that is gone: it fails too.
    {"checksum_changed",
     [](std::vector<std::string> l) {
         // Changes the 検査値's last hex digit, the byte before CR LF, to another digit, keeping it
         // valid hex of the right length.
         l[3][l[3].size() - 3] = l[3][l[3].size() - 3] == '0' ? '1' : '0';
         return l;
     },
     {4, 5}, {2, 3, 6}},
};

INSTANTIATE_TEST_SUITE_P(Corrections, Tampered, ::testing::ValuesIn(tamperCases),
                         [](const ::testing::TestParamInfo<TamperCase>& row) {
                             return std::string(row.param.name);
                         });

// Lines made by hand: their faults and what is shown of them.
struct BadCase {
    const char* name;
    std::string bytes;
    CorrectionFault fault;
    std::uint32_t line;
    // The field's zero-based index, from 0 for the time of correction to 8 for the 検査値; -1 where
    // no single field is at fault.
    int column = -1;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.name; }

class BadLines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLines, AreFoundWithTheirLineAndShownSafely)
{
    const BadCase& c = GetParam();
    // The name only appears in findingText; nothing is read from disk.
    const CorrectionsFile file = parseCorrections(c.bytes, "stampora-corrections.csv");
    EXPECT_TRUE(file.corrections.empty());
    ASSERT_EQ(file.findings.size(), 1u);
    const CorrectionFinding& f = file.findings.front();
    EXPECT_EQ(f.fault, c.fault) << findingText(f);
    EXPECT_EQ(f.line, c.line);
    EXPECT_EQ(f.column, c.column);
    for (const char ch : f.shown)
        EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << findingText(f);
    // Each finding's text starts with the file name, its line number and 行目（.
    EXPECT_TRUE(findingText(f).starts_with("stampora-corrections.csv " + std::to_string(c.line) + "行目（"))
        << findingText(f);
}

// A line with a right 検査値 after the head, from its fields before it.
std::string chained(const std::string& fields) { return fields + sha256Hex(head, fields) + "\r\n"; }

// Eight fields and their commas, without a 検査値: the cases add one with chained, or leave it out to
// break the line.
const std::string good = "2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,退勤,忘れ,";

// Each case gives one finding and no correction. By field index: 0 time of correction, 3 action, 5
// stamp time, 6 status, 7 reason, 8 検査値. Bad fields are checked under a right 検査値, so each is
// caught by its content and not by the chain; an uppercase 検査値 is a bad field, not a mismatch.
const BadCase badCases[] = {
    {"not_a_corrections_file", "\"305\",\"2026/12/12 18:00\",\"退勤\"\r\n", CorrectionFault::WrongHeader, 1},
    {"header_without_bom", head.substr(3), CorrectionFault::WrongHeader, 1},
    {"header_cut", head.substr(0, 20), CorrectionFault::HeaderCut, 1},
    {"torn_last_line", head + chained(good).substr(0, 40), CorrectionFault::Torn, 2},
    {"lf_without_cr", head + good + "\n", CorrectionFault::NoCrLf, 2},
    // Cut after its CR, and the next append started after CR LF: its LF
    // alone is missing.
    {"cut_before_its_lf", head + chained(good).substr(0, chained(good).size() - 1) + "\r\n",
     CorrectionFault::Torn, 2},
    {"not_utf8", head + chained("\xff" + good), CorrectionFault::NotUtf8, 2},
    {"control_character", head + chained("2026\x1b[31m" + good), CorrectionFault::ControlCharacter, 2},
    {"eight_fields", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,退勤,"),
     CorrectionFault::NotNineFields, 2},
    {"quote_out_of_place", head + chained("2026-12-13T10:15:30+09:00,山\"田,clerk,追加,305,2026/12/12 18:00,退勤,忘れ,"),
     CorrectionFault::NotNineFields, 2},
    {"unknown_status", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,休憩,忘れ,"),
     CorrectionFault::BadField, 2, 6},
    {"unknown_action", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,削除,305,2026/12/12 18:00,退勤,忘れ,"),
     CorrectionFault::BadField, 2, 3},
    {"no_such_day", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/02/30 18:00,退勤,忘れ,"),
     CorrectionFault::BadField, 2, 5},
    {"no_offset", head + chained("2026-12-13T10:15:30,山田,clerk,追加,305,2026/12/12 18:00,退勤,忘れ,"),
     CorrectionFault::BadField, 2, 0},
    {"empty_reason", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,退勤,,"),
     CorrectionFault::BadField, 2, 7},
    {"reason_of_spaces", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,退勤,\u3000 ,"),
     CorrectionFault::BadField, 2, 7},
    {"year_before_1900", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,0001/01/01 09:00,退勤,忘れ,"),
     CorrectionFault::BadField, 2, 5},
    {"year_after_2099", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,9999/12/31 09:00,退勤,忘れ,"),
     CorrectionFault::BadField, 2, 5},
    {"upper_case_checksum", head + good + std::string(64, 'A') + "\r\n", CorrectionFault::BadField, 2, 8},
    // A reason no cell of the 修正履歴 sheet could hold.
    {"reason_past_a_cell", head + chained("2026-12-13T10:15:30+09:00,山田,clerk,追加,305,2026/12/12 18:00,退勤,"
                                          + std::string(32768, 'x') + ","),
     CorrectionFault::FieldTooLong, 2, 7},
};

INSTANTIATE_TEST_SUITE_P(Corrections, BadLines, ::testing::ValuesIn(badCases),
                         [](const ::testing::TestParamInfo<BadCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(CorrectionsReading, AnEmptyOrMissingFileIsNotYetBegun)
{
    const testing::TempDir dir;
    // No file: it does not exist.
    EXPECT_FALSE(readCorrections(dir.path()).exists);
    writeBytes(dir / std::string(correctionsFileName), "");
    const CorrectionsFile empty = readCorrections(dir.path());
    EXPECT_TRUE(empty.exists);
    // An empty file exists but is not begun, and is not a finding.
    EXPECT_FALSE(empty.begun);
    EXPECT_TRUE(empty.findings.empty());
    // The chain starts from the header's bytes, so a first append to this file is hashed after the
    // header it is about to write.
    EXPECT_EQ(empty.chainTail, head);
}

// Whatever is not a regular file is refused, never read nor followed, and
// a FIFO does not block the reading.
struct UnusableCase {
    const char* name;
    // Puts something that is not a regular file at the corrections file's name.
    void (*make)(const std::filesystem::path& file);
    // The kind that must follow the file's path and ": " in the message.
    const char* why;
};

std::ostream& operator<<(std::ostream& out, const UnusableCase& c) { return out << c.name; }

class Unusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(Unusable, IsRefusedNamingTheFileAndWhy)
{
    const testing::TempDir dir;
    // .dat holds known bytes, so the test can see they were not changed through a link.
    writeBytes(dir / "stampora.dat", head);
    const std::filesystem::path file = dir / std::string(correctionsFileName);
    GetParam().make(file);
    try {
        readCorrections(dir.path());
        FAIL() << "read";
    } catch (const CorrectionError& e) {
        // The message names the file, then what kind of thing stands there.
        EXPECT_NE(std::string(e.what()).find(file.string() + ": " + GetParam().why), std::string::npos)
            << e.what();
    }
    // Appending is refused as well, not only reading.
    EXPECT_THROW(appendCorrections(dir.path(), batch({add("305", "2026/12/12 18:00", "退勤")})),
                 CorrectionError);
    // Nothing was written into stampora.dat, even through the link that points at it.
    EXPECT_EQ(readBytes(dir / "stampora.dat"), head);
}

const UnusableCase unusableCases[] = {
    {"link", [](const std::filesystem::path& f) { std::filesystem::create_symlink("stampora.dat", f); },
     "シンボリックリンク"},
    {"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "名前付きパイプ"},
    {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, "フォルダ"},
};

INSTANTIATE_TEST_SUITE_P(Corrections, Unusable, ::testing::ValuesIn(unusableCases),
                         [](const ::testing::TestParamInfo<UnusableCase>& row) {
                             return std::string(row.param.name);
                         });

// A field a spreadsheet would run goes after an apostrophe; read back, it
// is what was entered, and the 検査値 holds over the bytes as written.
TEST_F(CorrectionsFolder, FormulasAreWrittenAfterAnApostropheAndReadBackAsEntered)
{
    // A reason that starts with a formula and holds quotes and a comma.
    const std::string link = "=HYPERLINK(\"http://x\",\"y\")";
    // Texts starting with =, +, - or @, texts already starting with one or two apostrophes, and
    // one with = only inside.
    const std::vector<std::string> entered{"=1+1", "+81", "-5", "@SUM(A1)", "'=2", "''+x", "'plain", "a=b"};
    for (const std::string& text : entered) {
        CorrectionBatch b = batch({add(text, "2026/12/12 18:00", "退勤")}, link);
        // Used as the name of the one who corrected and as the employee number too, so both fields
        // are escaped the same way.
        b.by = text;
        appendCorrections(dir.path(), b);
    }
    const std::vector<std::string> lines = linesOf(bytes());
    ASSERT_EQ(lines.size(), entered.size() + 1);
    // The name and the number are both written after an apostrophe.
    EXPECT_NE(lines[1].find(",'=1+1,clerk,追加,'=1+1,"), std::string::npos) << lines[1];
    // The reason is quoted for its comma and quotes, and its apostrophe goes inside the quotes.
    EXPECT_NE(lines[1].find(",\"'=HYPERLINK("), std::string::npos) << lines[1];
    // Two apostrophes before a plus gain a third.
    EXPECT_NE(lines[6].find(",'''+x,"), std::string::npos) << lines[6];
    // An apostrophe before plain text is written unchanged.
    EXPECT_NE(lines[7].find(",'plain,"), std::string::npos) << lines[7];
    const CorrectionsFile file = readCorrections(dir.path());
    // The 検査値 holds over the escaped bytes, so no line is reported.
    EXPECT_TRUE(file.findings.empty()) << findingText(file.findings.front());
    ASSERT_EQ(file.corrections.size(), entered.size());
    for (std::size_t i = 0; i < entered.size(); ++i) {
        EXPECT_EQ(file.corrections[i].by, entered[i]);
        EXPECT_EQ(file.corrections[i].number, entered[i]);
        // Read back, every field is the text as entered, with any added apostrophe removed.
        EXPECT_EQ(file.corrections[i].reason, link);
    }
}

// Both directions against each other, and a field written before the
// apostrophe came in (none before a formula) reads as it always did.
TEST(SpreadsheetText, IsUndoneByEnteredText)
{
    for (const std::string text : {"", "=", "=1+1", "\t1", "\r", "'", "'=", "''@", "'a", "a'=", "-"}) {
        // Each text, empty included, comes back unchanged after escaping and reading back.
        EXPECT_EQ(enteredText(spreadsheetText(text)), text);
        // The written form starts with an apostrophe exactly when the text is taken for a formula
        // or already starts with one.
        EXPECT_EQ(spreadsheetText(text).starts_with("'"), takenForFormula(text) || text.starts_with('\''))
            << text;
    }
    // Texts without an added apostrophe, as in files written before the escaping, read as they
    // are; "'abc" keeps its apostrophe.
    for (const std::string old : {"=1+1", "山田", "'abc", "-"})
        EXPECT_EQ(std::string(enteredText(old)), old);
}

TEST(CorrectionTime, TextsOfTheLocalTimeWithItsOffset)
{
    EXPECT_TRUE(isCorrectionTimeText("2026-12-13T10:15:30+09:00"));
    EXPECT_TRUE(isCorrectionTimeText("2026-06-01T00:00:00-04:30"));
    // Refused: 2026-02-29, which does not exist since 2026 is no leap year, hour 24, second 60, a
    // space in place of T, a Z offset, and an offset without its colon.
    for (const char* bad : {"2026-02-29T10:15:30+09:00", "2026-12-13T24:15:30+09:00",
                            "2026-12-13T10:15:60+09:00", "2026-12-13 10:15:30+09:00",
                            "2026-12-13T10:15:30Z", "2026-12-13T10:15:30+0900"})
        EXPECT_FALSE(isCorrectionTimeText(bad)) << bad;
    const std::string now = correctionTimeText(std::time(nullptr));
    // The current time, formatted, passes the same check.
    EXPECT_TRUE(isCorrectionTimeText(now)) << now;
}

} // namespace
} // namespace stampora::records
