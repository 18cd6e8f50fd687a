// The 社員名簿 as a clerk's spreadsheet saves it, read from real files, and
// written back: what is written reads back as the same list.
#include "records/base/calendar.h"
#include "records/staff/staff_file.h"
#include "records/staff/staff_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace stampora::records {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Dereferences the parsed date without a check, so it is only given literal dates that exist.
std::int64_t day(const char* iso)
{
    return *parseIsoDate(iso);
}

// The list every reading case holds, in whatever bytes it was saved.
const char* const utf8List =
    "社員番号,氏名,フリガナ,入社日,退職日,所属\r\n"
    "0012,山田 太郎,ヤマダ タロウ,2020/04/01,,総務\r\n"
    "7,\"佐藤, 花子\",サトウ ハナコ,2019-4-1,2024/03/31,\"営業 \"\"第一\"\"\"\r\n";

// The same, as a spreadsheet on Japanese Windows saves it. Written out byte
// by byte rather than by the converter under test.
const std::string cp932List = std::string("\x8E\xD0\x88\xF5\x94\xD4\x8D\x86" ",")
    + "\x8E\x81\x96\xBC" "," + "\x83\x74\x83\x8A\x83\x4B\x83\x69" ","
    + "\x93\xFC\x8E\xD0\x93\xFA" "," + "\x91\xDE\x90\x45\x93\xFA" "," + "\x8F\x8A\x91\xAE" "\r\n"
    + "0012," + "\x8E\x52\x93\x63\x20\x91\xBE\x98\x59" ","
    + "\x83\x84\x83\x7D\x83\x5F\x20\x83\x5E\x83\x8D\x83\x45" ",2020/04/01,," + "\x91\x8D\x96\xB1" "\r\n"
    + "7,\"" + "\x8D\xB2\x93\xA1" ", " + "\x89\xD4\x8E\x71" "\"," + "\x83\x54\x83\x67\x83\x45" " "
    + "\x83\x6E\x83\x69\x83\x52" ",2019-4-1,2024/03/31,\"" + "\x89\x63\x8B\xC6" " \"\"" + "\x91\xE6\x88\xEA"
    + "\"\"\"\r\n";

// Each search resumes after the inserted text, so a replacement that contains `from` cannot be
// matched again. For "\r\n" to "\n" it moves one character past each change.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each test writes its bytes to staff.csv in a fresh temporary folder and reads it through the
// library.
class StaffListFile : public ::testing::Test {
protected:
    StaffList read(const std::string& bytes)
    {
        writeBytes(file(), bytes);
        return readStaffList(file());
    }
    std::filesystem::path file() const { return dir / "staff.csv"; }
    // What() of the refusal of these bytes; "" when they are read.
    std::string refusal(const std::string& bytes, int* line = nullptr)
    {
        // Returns what() of the StaffListError thrown, or "" when the bytes read. The line number
        // is stored only when a pointer is given.
        try {
            read(bytes);
        } catch (const StaffListError& e) {
            if (line != nullptr)
                *line = e.line();
            return e.what();
        }
        return "";
    }

    TempDir dir;
};

// Seven savings of the same two-person list, differing in encoding, byte order mark, line ends and
// quoting, must all yield the same fields. Each must also record its format as the encoding and
// whether lines end in CR LF.
TEST_F(StaffListFile, ReadsEveryEncodingAndLineEndAsTheSameList)
{
    const std::string utf8 = utf8List;
    const struct {
        const char* what;
        std::string bytes;
        StaffFileFormat format;
    } cases[] = {
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + utf8, {StaffEncoding::Utf8WithBom, true}},
        {"UTF-8, CR LF", utf8, {StaffEncoding::Utf8, true}},
        {"UTF-8, LF", replaced(utf8, "\r\n", "\n"), {StaffEncoding::Utf8, false}},
        {"UTF-8 with BOM, LF, no line end at the end",
         "\xEF\xBB\xBF" + replaced(utf8, "\r\n", "\n").substr(0, replaced(utf8, "\r\n", "\n").size() - 1),
         {StaffEncoding::Utf8WithBom, false}},
        {"UTF-8, every field quoted",
         replaced(replaced(replaced(utf8, "0012,", "\"0012\","), ",,", ",\"\","), "社員番号,", "\"社員番号\","),
         {StaffEncoding::Utf8, true}},
        {"code page 932, CR LF", cp932List, {StaffEncoding::Cp932, true}},
        {"code page 932, LF", replaced(cp932List, "\r\n", "\n"), {StaffEncoding::Cp932, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StaffList list = read(c.bytes);
        EXPECT_EQ(list.format(), c.format);
        EXPECT_EQ(list.columns(),
                  (std::vector<std::string>{"社員番号", "氏名", "フリガナ", "入社日", "退職日", "所属"}));
        ASSERT_EQ(list.size(), 2u);
        const Employee& yamada = list.employees()[0];
        EXPECT_EQ(yamada.number(), "0012");
        EXPECT_EQ(yamada.name(), "山田 太郎");
        EXPECT_EQ(yamada.kana(), "ヤマダ タロウ");
        // "2019-4-1", with dashes and no zero padding, reads as the same day as 2019-04-01.
        EXPECT_EQ(yamada.joined(), day("2020-04-01"));
        EXPECT_EQ(yamada.left(), std::nullopt);
        const Employee& sato = list.employees()[1];
        EXPECT_EQ(sato.name(), "佐藤, 花子");
        EXPECT_EQ(sato.joined(), day("2019-04-01"));
        EXPECT_EQ(sato.left(), day("2024-03-31"));
        // The quoted 所属 loses its outer quotes and keeps one of each doubled pair.
        EXPECT_EQ(sato.fields()[5], "営業 \"第一\"");
        // find returns a pointer into employees(), so the address must equal the second row's.
        EXPECT_EQ(list.find("7"), &sato);
        // find matches the number exactly; "12" does not reach "0012", which is numberTwin's work.
        EXPECT_EQ(list.find("12"), nullptr);
    }
}

TEST_F(StaffListFile, KeepsOtherColumnsAndPassesOverBlankRows)
{
    // The clerk's own columns in the clerk's order, a quoted line break in a
    // name, rows a spreadsheet left blank, a short row and empty fields past
    // the header's.
    const StaffList list = read("所属,氏名,雇用形態,社員番号,\n"
                                "総務,\"山田\n太郎\",正社員,A-01,\n"
                                ",,,,\n"
                                "\n"
                                "営業,佐藤,パート,0042,,,\n"
                                ",鈴木,,9\n");
    // Columns keep the clerk's order, including the empty title after the header's trailing comma.
    EXPECT_EQ(list.columns(), (std::vector<std::string>{"所属", "氏名", "雇用形態", "社員番号", ""}));
    // The row of empty fields and the empty line are passed over, leaving three employees.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.employees()[0].fields(),
              (std::vector<std::string>{"総務", "山田\n太郎", "正社員", "A-01", ""}));
    // Empty fields past the header's five are dropped rather than refused.
    EXPECT_EQ(list.employees()[1].fields(),
              (std::vector<std::string>{"営業", "佐藤", "パート", "0042", ""}));
    // A row shorter than the header is padded with empty fields.
    EXPECT_EQ(list.employees()[2].fields(), (std::vector<std::string>{"", "鈴木", "", "9", ""}));
    EXPECT_EQ(list.find("9")->name(), "鈴木");
    EXPECT_EQ(list.find("A-01")->kana(), "");
    // Without フリガナ or 入社日 columns the kana is empty and no join date is known.
    EXPECT_EQ(list.find("A-01")->joined(), std::nullopt);
}

TEST_F(StaffListFile, RefusesAFaultyListNamingItsLine)
{
    const std::string head = "社員番号,氏名,入社日,退職日\r\n";
    // The header as raw bytes, so the rows after it are read as code page 932.
    const std::string cp932Head = std::string("\x8E\xD0\x88\xF5\x94\xD4\x8D\x86" ",") + "\x8E\x81\x96\xBC" "\r\n";
    const struct {
        std::string bytes;
        int line;
        const char* reason;
    } cases[] = {
        {"", 1, "見出しの行がありません"},
        {"社員番号,名前\r\n1,山田\r\n", 1, "見出しに 氏名 の列がありません"},
        {"番号,氏名\r\n", 1, "見出しに 社員番号 の列がありません"},
        {"社員番号,氏名,氏名\r\n", 1, "見出しに 氏名 が 2 つあります"},
        {head + "1,山田,,\r\n,佐藤,,\r\n", 3, "社員番号が空です"},
        {head + "1,山田,,\r\n2, ,,\r\n", 3, "社員番号 2 の氏名が空です"},
        {head + "1,山田,,\r\n2," + std::string(32768, 'x') + ",,\r\n", 3,
         "2 列目（氏名）が 32767 文字を超えていて、勤務表のセルに入りません"},
        {head + std::string(32768, '7') + ",山田,,\r\n", 2,
         "1 列目（社員番号）が 32767 文字を超えていて、勤務表のセルに入りません"},
        // A line of a million commas is refused where the columns a
        // spreadsheet has run out, not after a million fields are made.
        {head + "1,山田,,\r\n" + std::string(1'000'000, ',') + "\r\n", 3, "欄が 16384 を超えています"},
        {head + "0012,山田,,\r\n0013,佐藤,,\r\n0012,高橋,,\r\n", 4,
         "社員番号 0012 が 2 行目にもあります"},
        {head + "1,山田,2024/02/30,\r\n", 2, "入社日 2024/02/30 は日付ではありません"},
        {head + "1,山田,,2024.03.31\r\n", 2, "退職日 2024.03.31 は日付ではありません"},
        {head + "1,山田,2024-04-01,2024/03/31\r\n", 2, "退職日 2024/03/31 が入社日 2024-04-01 より前です"},
        {head + "1,\"山田,,\r\n2,佐藤,,\r\n", 2, "引用符が閉じていません"},
        {head + "1,\"山田\"太郎,,\r\n", 2, "引用符で囲んだ欄の後に余分な文字があります"},
        {head + "1,山田,,,総務\r\n", 2, "見出しより欄が多くあります（見出しは 4 欄、この行は 5 欄）"},
        // Lines are the file's: the quoted line break counts, and so does the blank row.
        {head + "1,\"山田\r\n太郎\",,\r\n\r\n1,佐藤,,\r\n", 5, "社員番号 1 が 2 行目にもあります"},
        {head + "1,\"山田\n\n太郎\",,\r\n2,佐藤,2024/13/01,\r\n", 5, "入社日 2024/13/01 は日付ではありません"},
        // Control characters, which would reach a workbook or a CSV raw, in
        // any field and in the titles; the line is the character's own.
        {head + "1,山\v田,,\r\n", 2,
         "2 列目（氏名）の 2 文字目に制御文字 U+000B があります（表計算ソフトで消してください）"},
        {head + "\x1b" "1,山田,,\r\n", 2,
         "1 列目（社員番号）の 1 文字目に制御文字 U+001B があります（表計算ソフトで消してください）"},
        {head + "1,山田,\"2024/04/01\x7f\",\r\n", 2,
         "3 列目（入社日）の 11 文字目に制御文字 U+007F があります（表計算ソフトで消してください）"},
        {head + "1,山田,," + std::string(1, '\0') + "\r\n", 2,
         "4 列目（退職日）の 1 文字目に制御文字 U+0000 があります（表計算ソフトで消してください）"},
        {head + "1,\"山田\n太\x1b郎\",,\r\n", 3,
         "2 列目（氏名）の 5 文字目に制御文字 U+001B があります（表計算ソフトで消してください）"},
        {"社員番号,氏名,備\x01考\r\n", 1,
         "見出しの 3 列目の 2 文字目に制御文字 U+0001 があります（表計算ソフトで消してください）"},
        {cp932Head + "1,\x8D\xB2\x93\xA1\x0c\r\n", 2,
         "2 列目（氏名）の 3 文字目に制御文字 U+000C があります（表計算ソフトで消してください）"},
        // Not UTF-8 under a UTF-8 header: an overlong slash, a surrogate, a
        // cut sequence, a code page 932 name.
        {head + "1,山田,,\r\n2,a\xC0\xAF,,\r\n", 3, "UTF-8 として読めないバイトがあります"},
        {head + "2,\xED\xA0\x80,,\r\n", 2, "UTF-8 として読めないバイトがあります"},
        {head + "2,\xE5\xB1,,\r\n", 2, "UTF-8 として読めないバイトがあります"},
        {"\xEF\xBB\xBF" + head + "1,山田,,\r\n2,\x8D\xB2\x93\xA1,,\r\n", 3,
         "UTF-8 として読めないバイトがあります"},
        // Under a code page 932 header: a lead byte with nothing after it.
        {cp932Head + "1,\x8D\xB2\x93\xA1\r\n2,\x8D\r\n", 3,
         "UTF-8 でも CP932 (Shift_JIS) でもないバイトがあります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        int line = -1;
        // The message always has the form path, の, line, 行目: and the reason.
        EXPECT_EQ(refusal(c.bytes, &line),
                  file().string() + " の " + std::to_string(c.line) + " 行目: " + c.reason);
        EXPECT_EQ(line, c.line);
    }
}

TEST_F(StaffListFile, RefusesAFileThatCannotBeRead)
{
    const std::filesystem::path missing = dir / "名簿.csv";
    EXPECT_THROW(
        {
            try {
                readStaffList(missing);
            } catch (const StaffListError& e) {
                EXPECT_EQ(e.line(), 0);
                EXPECT_EQ(std::string(e.what()),
                          missing.string() + ": 読めません（ファイルまたはフォルダがありません）");
                // Rethrown so EXPECT_THROW also sees the error type.
                throw;
            }
        },
        StaffListError);
    std::filesystem::create_directory(dir / "folder.csv");
    EXPECT_THROW(
        {
            try {
                readStaffList(dir / "folder.csv");
            } catch (const StaffListError& e) {
                EXPECT_EQ(std::string(e.what()),
                          (dir / "folder.csv").string() + ": 読みません（通常のファイルでなく、フォルダです）");
                throw;
            }
        },
        StaffListError);
}

// Slash or dash separators, with or without zero padding and with spaces around, are read, and the
// day must exist: 2024/2/29 is a leap day, 2023/2/29 is not. Mixed separators, two-digit years, a
// three-digit month, missing parts, trailing text and fullwidth digits all give nullopt.
TEST(StaffDate, ReadsBothSpellingsAndNothingElse)
{
    EXPECT_EQ(parseStaffDate("2024/04/01"), day("2024-04-01"));
    EXPECT_EQ(parseStaffDate("2024-04-01"), day("2024-04-01"));
    EXPECT_EQ(parseStaffDate("2024/4/1"), day("2024-04-01"));
    EXPECT_EQ(parseStaffDate(" 2024/12/31 "), day("2024-12-31"));
    EXPECT_EQ(parseStaffDate("2024/2/29"), day("2024-02-29"));
    for (const char* text : {"", "2023/2/29", "2024/13/01", "2024/04/00", "2024/04-01", "24/04/01",
                             "2024/004/01", "2024/04/", "2024//01", "2024/04/01x", "２０２４/04/01"})
        EXPECT_EQ(parseStaffDate(text), std::nullopt) << text;
}

// numberTwin finds a list number that differs from the record's only in leading zeros. An exact
// match is no twin, so "7" and "0012" give none. Only zeros at the front count: "70" and "A01"
// give none. All zeros reduce to one, so "00" finds "0".
TEST(StaffLookup, FindsTheLeadingZeroTwin)
{
    StaffList list({"社員番号", "氏名"});
    list.addEmployee("7", "山田");
    list.addEmployee("0012", "佐藤");
    list.addEmployee("A1", "鈴木");
    list.addEmployee("0", "高橋");
    const struct {
        const char* record;
        const char* twin; // nullptr: none
    } cases[] = {
        {"0007", "7"}, {"07", "7"},  {"12", "0012"}, {"012", "0012"}, {"00012", "0012"},
        {"0A1", "A1"}, {"00", "0"},  {"7", nullptr}, {"0012", nullptr}, {"70", nullptr},
        {"1", nullptr}, {"", nullptr}, {"A01", nullptr},
    };
    for (const auto& c : cases) {
        const Employee* twin = list.numberTwin(c.record);
        if (c.twin == nullptr)
            EXPECT_EQ(twin, nullptr) << c.record;
        else
            EXPECT_EQ(twin != nullptr ? twin->number() : "(none)", c.twin) << c.record;
    }
    // The warning names the record's number first and the list's second.
    EXPECT_EQ(numberTwinWarning("0007", list.numberTwin("0007")->number()),
              "記録の 0007 は名簿の 7 と別の番号です");
}

// Twins are also found across fullwidth digits and letters and across spaces around the number,
// including the ideographic space. The warning then quotes both numbers in 「」 when spaces are
// involved and gives each reason, joined by 、.
TEST(StaffLookup, FindsTwinsOfOtherWidthAndSpacesAndSaysWhy)
{
    StaffList list({"社員番号", "氏名"});
    list.addEmployee("１２", "山田");
    list.addEmployee(" 0007 ", "佐藤");
    list.addEmployee("\u3000Ａ１", "鈴木");
    const struct {
        const char* record;
        const char* twin;
        const char* warning;
    } cases[] = {
        {"12", "１２", "記録の 12 は名簿の １２ と別の番号です（名簿の番号は全角です）"},
        {"0012", "１２", "記録の 0012 は名簿の １２ と別の番号です（名簿の番号は全角です）"},
        {"7", " 0007 ", "記録の 「7」 は名簿の 「 0007 」 と別の番号です（前後に空白があります）"},
        {"0007", " 0007 ", "記録の 「0007」 は名簿の 「 0007 」 と別の番号です（前後に空白があります）"},
        {"A1", "\u3000Ａ１",
         "記録の 「A1」 は名簿の 「\u3000Ａ１」 と別の番号です（名簿の番号は全角です、前後に空白があります）"},
    };
    for (const auto& c : cases) {
        const Employee* twin = list.numberTwin(c.record);
        ASSERT_NE(twin, nullptr) << c.record;
        EXPECT_EQ(twin->number(), c.twin);
        EXPECT_EQ(numberTwinWarning(c.record, twin->number()), c.warning);
    }
    EXPECT_EQ(list.numberTwin("13"), nullptr);
    // A number that is on the list as it stands has no twin.
    EXPECT_EQ(list.numberTwin("１２"), nullptr) << "on the list itself";
}

// Employment counts on both edge days. A person is listed when their span overlaps the period at
// all, in list order, and a missing date leaves that side open.
TEST(StaffLookup, TellsWhoIsEmployedAtThePeriodsEdges)
{
    StaffList list({"社員番号", "氏名", "入社日", "退職日"});
    list.addEmployee({"1", "四月十日から二十日まで", "2024/04/10", "2024/04/20"});
    list.addEmployee({"2", "ずっと", "", ""});
    list.addEmployee({"3", "四月十日から", "2024/04/10", ""});
    list.addEmployee({"4", "四月二十日まで", "", "2024-04-20"});
    const auto numbers = [&](const char* first, const char* last) {
        std::string out;
        for (const Employee* e : list.employedDuring(day(first), day(last)))
            out += e->number();
        return out;
    };
    // 1 and 3 start on 04/10, one day after this period ends.
    EXPECT_EQ(numbers("2024-04-01", "2024-04-09"), "24");
    EXPECT_EQ(numbers("2024-04-01", "2024-04-10"), "1234");
    EXPECT_EQ(numbers("2024-04-20", "2024-04-30"), "1234");
    EXPECT_EQ(numbers("2024-04-21", "2024-04-30"), "23");
    EXPECT_EQ(numbers("2024-04-15", "2024-04-15"), "1234");

    // markFor uses the same inclusive span for a single day. A number not found exactly, like
    // "01", is NotOnList even with 1 on the list.
    EXPECT_EQ(list.markFor("1", day("2024-04-09")), StaffMark::OutsideEmployment);
    EXPECT_EQ(list.markFor("1", day("2024-04-10")), StaffMark::None);
    EXPECT_EQ(list.markFor("1", day("2024-04-20")), StaffMark::None);
    EXPECT_EQ(list.markFor("1", day("2024-04-21")), StaffMark::OutsideEmployment);
    EXPECT_EQ(list.markFor("01", day("2024-04-15")), StaffMark::NotOnList);
    EXPECT_EQ(staffMarkText(StaffMark::NotOnList), "名簿にない");
    EXPECT_EQ(staffMarkText(StaffMark::OutsideEmployment), "在籍期間外");
}

// staffListFromNumbers keeps the first of each repeated number in the order given and adds the
// fixed five columns with empty fields.
TEST(StaffEdits, KeepLookupsAndDatesCurrent)
{
    StaffList list = staffListFromNumbers({"0003", "0001", "0003", "0002"});
    EXPECT_EQ(list.columns(),
              (std::vector<std::string>{"社員番号", "氏名", "フリガナ", "入社日", "退職日"}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.employees()[1].number(), "0001");
    const auto unnamed = list.problem("staff.csv");
    ASSERT_TRUE(unnamed);
    EXPECT_STREQ(unnamed->what(), "staff.csv の 2 行目: 社員番号 0003 の氏名が空です");

    for (std::size_t row = 0; row < list.size(); ++row)
        list.setField(row, 1, "社員" + std::to_string(row));
    EXPECT_FALSE(list.problem("staff.csv"));

    // Changing a number updates both find and numberTwin at once.
    list.setField(0, 0, "0009");
    EXPECT_EQ(list.find("0003"), nullptr);
    EXPECT_EQ(list.find("0009")->name(), "社員0");
    EXPECT_EQ(list.numberTwin("9")->number(), "0009");

    // Setting 退職日 parses the new date at once, so markFor sees the employment end.
    list.setField(1, *list.columnOf("退職日"), "2024/3/31");
    EXPECT_EQ(list.find("0001")->left(), day("2024-03-31"));
    EXPECT_EQ(list.markFor("0001", day("2024-04-01")), StaffMark::OutsideEmployment);

    // addEmployee returns the new row's index, here 3.
    const std::size_t row = list.addEmployee("0002", "二人目");
    // With two rows holding 0002, find keeps returning the first.
    EXPECT_EQ(list.find("0002"), &list.employees()[2]) << "the first keeps the number";
    const auto twice = list.problem("staff.csv");
    ASSERT_TRUE(twice);
    EXPECT_STREQ(twice->what(), "staff.csv の 5 行目: 社員番号 0002 が 4 行目にもあります");
    list.setField(row, 0, "0004");
    EXPECT_EQ(list.find("0004")->name(), "二人目");
    EXPECT_FALSE(list.problem("staff.csv"));

    StaffList bare({"氏名", "社員番号"});
    bare.addEmployee("5", "山田");
    // ensureColumn appends a missing column at the end and pads every row with an empty field.
    // Asked again, it returns the same index.
    const std::size_t left = bare.ensureColumn("退職日");
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(bare.ensureColumn("退職日"), left);
    EXPECT_EQ(bare.employees()[0].fields(), (std::vector<std::string>{"山田", "5", ""}));
    bare.setField(0, left, "2024-04-30");
    EXPECT_EQ(bare.find("5")->left(), day("2024-04-30"));
}

// A list with the text that quoting and encodings get wrong, in `format`.
StaffList awkwardList(StaffFileFormat format)
{
    // A list built in memory with commas, quotes, CR LF, a bare LF, a trailing CR, spaces and
    // uncommon kanji and symbols, for the round trips below.
    StaffList list({"社員番号", "氏名", "フリガナ", "入社日", "退職日", "備考"}, format);
    list.addEmployee({"0012", "佐藤, 花子", "サトウ ハナコ", "2020/4/1", "", "\"第一\" 営業"});
    list.addEmployee({"7", "山田\r\n太郎", "", "", "2024-03-31", "改行\nだけ"});
    list.addEmployee({"A,1", "髙橋①", "", "", "", ""});
    list.addEmployee({" 8 ", "\"", "", "", "", ",,"});
    list.addEmployee({"9", "末尾にCR\r", "", "", "", " 空白 "});
    return list;
}

TEST_F(StaffListFile, WritesBackWhatReadsAsTheSameList)
{
    for (const StaffEncoding encoding :
         {StaffEncoding::Utf8, StaffEncoding::Utf8WithBom, StaffEncoding::Cp932}) {
        for (const bool crlf : {true, false}) {
            // One number for each pair of encoding and line end.
            SCOPED_TRACE(static_cast<int>(encoding) * 2 + crlf);
            const StaffList list = awkwardList({encoding, crlf});
            writeStaffList(file(), list, {}, WriteBack::Overruled);
            // The whole list, format included, must read back equal to what was written.
            EXPECT_EQ(readStaffList(file()), list);
            const std::string bytes = readBytes(file());
            // Only UTF-8 with BOM starts with the byte order mark.
            EXPECT_EQ(bytes.starts_with("\xEF\xBB\xBF"), encoding == StaffEncoding::Utf8WithBom);
            if (encoding == StaffEncoding::Cp932) {
                // The first title is checked against the same bytes that cp932List begins with.
                EXPECT_TRUE(bytes.starts_with("\x8E\xD0\x88\xF5\x94\xD4\x8D\x86" ","));
            }
            // The byte before the first LF shows the header's line end; the last bytes show the
            // final row's.
            EXPECT_EQ(bytes[bytes.find('\n') - 1] == '\r', crlf) << "the header's line end";
            EXPECT_TRUE(bytes.ends_with(crlf ? "\r\n" : "\n"));
        }
    }
}

// Writing back a list read by readStaffFile, with the seen details it returned, must reproduce the
// file exactly, BOM and line ends included.
TEST_F(StaffListFile, WritesAReadFileBackByteForByte)
{
    for (const std::string& bytes : {"\xEF\xBB\xBF" + std::string(utf8List),
                                     replaced(utf8List, "\r\n", "\n"), cp932List}) {
        writeBytes(file(), bytes);
        const StaffFileReading read = readStaffFile(file());
        writeStaffList(file(), read.list, read.seen);
        EXPECT_EQ(readBytes(file()), bytes);
    }
}

TEST_F(StaffListFile, RefusesToWriteWhatWouldNotReadBack)
{
    const std::string before = "\xEF\xBB\xBF" + std::string(utf8List);
    writeBytes(file(), before);
    const StaffFileReading read = readStaffFile(file());
    StaffList list = read.list;
    // Switching to code page 932 makes the added name impossible to write.
    list.setFormat({StaffEncoding::Cp932, true});
    list.addEmployee("30", "𠮷野");
    try {
        writeStaffList(file(), list, read.seen);
        ADD_FAILURE() << "written";
    } catch (const StaffListError& e) {
        EXPECT_EQ(std::string(e.what()),
                  file().string() + " の 4 行目: 氏名 の「𠮷野」に CP932 (Shift_JIS) で書けない文字があります");
    }
    // With the name emptied the list has an empty name, which is refused as well.
    list.setField(2, 1, "");
    EXPECT_THROW(writeStaffList(file(), list, read.seen), StaffListError);
    // Neither refusal touched the file or left another file in the folder.
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left behind";
}

// A new list with no seen file is written as UTF-8 with BOM and CR LF. Its rows keep the order
// given, not sorted, with unset columns empty.
TEST_F(StaffListFile, StartsANewListFromTheRecordsNumbers)
{
    StaffList list = staffListFromNumbers({"0002", "0001"});
    list.setField(0, 1, "山田 太郎");
    list.setField(1, 1, "佐藤 花子");
    writeStaffList(file(), list, {});
    EXPECT_EQ(readBytes(file()), "\xEF\xBB\xBF"
                                 "社員番号,氏名,フリガナ,入社日,退職日\r\n"
                                 "0002,山田 太郎,,,\r\n"
                                 "0001,佐藤 花子,,,\r\n");
}

} // namespace
} // namespace stampora::records
