/*
 * Checks the two forms a timesheet is written in: the CSV text that timesheetCsv builds from
 * paired shift rows, and the xlsx workbook that writeTimesheetXlsx writes from a built Timesheet.
 * Each test writes stamp lines into a temporary folder and reads them back with readFolder and
 * collectEvents. The CSV tests then pair and sort the rows and compare the text byte for byte. The
 * workbook tests run an outside Python reader over the file and look for its tab-separated lines
 * naming sheets, cells with their formats, and page headers.
 */
#include "core/cp932.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"
#include "records/sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;

class Csv : public ::testing::Test {
protected:
    testing::TempDir dir;
    NumberTable numbers;

    // Turns stamp lines into CSV rows by the program's own path: read the folder (which fills
    // numbers), collect the events, pair them into shifts, then sort with the same table. numbers
    // stays in the fixture because timesheetCsv needs it again.
    std::vector<TimesheetRow> rowsOf(const std::vector<std::string>& lines)
    {
        testing::writeAll(dir.path(), lines);
        std::vector<Event> events;
        collectEvents(readFolder(dir.path(), numbers), 0, events);
        std::vector<TimesheetRow> rows = pairShifts(events);
        sortRows(rows, numbers);
        return rows;
    }
};

// The CSV header every encoding writes, ending in CR LF like every row.
const std::string header = "社員番号,日付,出勤,退勤,外出回数,外出時間,勤務時間,時間外,深夜,休日,注意\r\n";

TEST_F(Csv, Utf8WithByteOrderMarkAndCrLf)
{
    const auto rows = rowsOf({line("007", "2003/02/15 22:00", "出勤"),
                              line("007", "2003/02/16 01:00", "外出"),
                              line("007", "2003/02/16 01:20", "復帰"),
                              line("007", "2003/02/16 06:05", "退勤"),
                              line("007", "2003/02/16 12:00", "復帰")});
    // A night shift from 22:00 to 06:05 with 0:20 out gives 8:05 − 0:20 = 7:45 worked. Of the
    // seven night hours from 22:00 to 05:00, 6:40 remain once the outing inside them is taken off.
    // The 復帰 at 12:00 after the shift ends becomes a row of its own, with only its note.
    EXPECT_EQ(timesheetCsv(rows, numbers, CsvEncoding::Utf8),
              "\xEF\xBB\xBF" + header
                  + "007,2003/02/15,22:00,2003/02/16 06:05,1,0:20,7:45,0:00,6:40,0:00,休憩不足\r\n"
                    "007,2003/02/16,,,,,,,,,出勤なし（復帰 12:00）\r\n");
}

// Each search starts at a CR LF, so the number is checked at the start of its row.
TEST_F(Csv, NumbersAreQuotedOrDefusedAsNeeded)
{
    const auto rows = rowsOf({line("1,\"2\"", "2003/02/15 08:00", "出勤"),
                              line("=1+1", "2003/02/15 08:00", "出勤"),
                              line("-5", "2003/02/15 08:00", "出勤"),
                              line(" 7", "2003/02/15 08:00", "出勤")});
    const std::string csv = timesheetCsv(rows, numbers, CsvEncoding::Utf8);
    // A number holding a comma and quotes is put in quotes, with its quotes doubled.
    EXPECT_NE(csv.find("\r\n\"1,\"\"2\"\"\",2003/02/15,08:00,"), std::string::npos) << csv;
    // A leading = or - gets an apostrophe before it, so a spreadsheet takes the number as text
    // rather than a formula.
    EXPECT_NE(csv.find("\r\n'=1+1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n'-5,"), std::string::npos) << csv;
    // A leading space is neither quoted nor prefixed.
    EXPECT_NE(csv.find("\r\n 7,"), std::string::npos) << csv;
}

// In code page 932 the text has no byte order mark, and the header goes through the same converter
// the program uses.
TEST_F(Csv, Cp932ForOlderTools)
{
    const auto rows = rowsOf({line("ｱ1", "2003/02/15 08:00", "出勤")});
    std::string expected;
    cp932::encode(header, expected);
    // The encoded header's CR LF comes off here and is written again at the front of the row
    // literal.
    expected.pop_back();
    expected.pop_back();
    // A lone 出勤 with no 退勤 shows 0 outings and 0:00 out, leaves the worked and extra-time columns
    // empty, and carries a note.
    expected += "\r\n\xB1" "1,2003/02/15,08:00,,0,0:00,,,,,\x91\xDE\x8B\xCE\x82\xC8\x82\xB5\r\n";
    EXPECT_EQ(timesheetCsv(rows, numbers, CsvEncoding::Cp932), expected);
}

TEST_F(Csv, NoRowsIsTheHeaderAlone)
{
    // With no rows the output is the byte order mark and the header only.
    EXPECT_EQ(timesheetCsv({}, numbers, CsvEncoding::Utf8), "\xEF\xBB\xBF" + header);
}

// Numbers as a record file may hold them, however odd: the workbook is
// written, and a spreadsheet finds the number in its attendance book's
// cell, the book's sheet name and the printed page's header.
struct BookCase {
    std::string name;
    std::string number;
    std::string sheet;   // the attendance book's sheet
    std::string header;  // the centre of its page header
};

// Each case holds the number as the record has it, the sheet name its attendance book should get,
// and the centre text of its page header.
class WorkbookNumbers : public ::testing::TestWithParam<BookCase> {
protected:
    testing::TempDir dir;
};

TEST_P(WorkbookNumbers, AreWrittenAndReadBack)
{
    const BookCase& c = GetParam();
    testing::writeAll(dir.path(), {line(c.number, "2003/02/15 08:00", "出勤"),
                                   line(c.number, "2003/02/15 17:00", "退勤")});
    NumberTable numbers;
    std::vector<Event> events;
    collectEvents(readFolder(dir.path(), numbers), 0, events);
    const Timesheet sheet = buildTimesheet(std::move(events), std::move(numbers), {}, {});
    const std::filesystem::path book = dir / "t.xlsx";
    // The write must not throw for any of these numbers; the reader's lines are only checked after
    // that.
    ASSERT_NO_THROW(writeTimesheetXlsx(book, sheet));

    const testing::ProgramResult read =
        testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // The sheet list is the two fixed sheets followed by the one attendance book, under its
    // cleaned name.
    EXPECT_NE(read.out.find("sheets\t明細,集計," + c.sheet + "\n"), std::string::npos) << read.out;
    // D1 keeps the raw number as text in the text format "@", whatever the sheet name became.
    EXPECT_NE(read.out.find(c.sheet + "\tD1\ttext " + c.number + " [@]\n"), std::string::npos)
        << read.out;
    // In the header every & becomes a fullwidth ＆, so the header code never sees it; brackets
    // stay.
    EXPECT_NE(read.out.find(c.sheet + "\theader\t社員番号 " + c.header + "\n"), std::string::npos)
        << read.out;
}

INSTANTIATE_TEST_SUITE_P(
    Odd, WorkbookNumbers,
    ::testing::Values(
        BookCase{"ampersand", "R&D", "R&D", "R＆D"},
        // An & before G or [Picture] is an image to libxlsxwriter, even doubled.
        BookCase{"image_code", "A&G", "A&G", "A＆G"},
        BookCase{"picture_code", "&[Picture]", "&_Picture_", "＆[Picture]"},
        // Cut to 31 characters, a name must still not end in an apostrophe.
        BookCase{"apostrophe_at_the_cut", "'" + std::string(29, '7') + "'9",
                 "_" + std::string(29, '7') + "_", "'" + std::string(29, '7') + "'9"}),
    [](const ::testing::TestParamInfo<BookCase>& row) { return row.param.name; });

// Before 1900 a spreadsheet has no dates: such a day, only ever in a record
// edited by hand, is written as its text rather than as a wrong date.
TEST(WorkbookDates, BeforeNineteenHundredAsText)
{
    // Both stamps are written as the first employee's, so that person's attendance book is the
    // sheet named 1.
    testing::TempDir dir;
    testing::writeAll(dir.path(), {line("1", "1899/12/31 22:00", "出勤"),
                                   line("1", "1900/01/01 06:00", "退勤")});
    NumberTable numbers;
    std::vector<Event> events;
    collectEvents(readFolder(dir.path(), numbers), 0, events);
    const Timesheet sheet = buildTimesheet(std::move(events), std::move(numbers), {}, {});
    const std::filesystem::path book = dir / "t.xlsx";
    writeTimesheetXlsx(book, sheet);

    const testing::ProgramResult read =
        testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // The days before 1900 appear as text in General format, while the 1900 退勤 is a real datetime;
    // the month in 集計 and the date on the attendance book follow the same rule.
    for (const std::string cell : {"明細\tB2\ttext 1899/12/31 [General]",
                                   "明細\tC2\ttext 22:00 [General]",
                                   "明細\tD2\tdatetime 1900-01-01 06:00 [yyyy/mm/dd hh:mm]",
                                   "集計\tB5\ttext 1899/12 [General]",
                                   "1\tA4\ttext 1899/12/31 [General]"})
        EXPECT_NE(read.out.find(cell + "\n"), std::string::npos) << cell << "\n" << read.out;
}

} // namespace
} // namespace stampora::records
