#include "tests/support/record_files.h"
#include "tests/support/run_program.h"
#include "records/reading/events.h"
#include "records/figures/timesheet.h"
#include "records/sheets/workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;

// Numbers as a record file may hold them, however odd: the workbook is
// written, and a spreadsheet finds the number in its attendance book's
// cell, the book's sheet name and the printed page's header.
struct BookCase {
    std::string name;
    std::string number;
    std::string sheet;   // the attendance book's sheet
    std::string header;  // the centre of its page header
};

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
    ASSERT_NO_THROW(writeTimesheetXlsx(book, sheet));

    const testing::ProgramResult read =
        testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("sheets\t明細,集計,36協定," + c.sheet + "\n"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find(c.sheet + "\tD1\ttext " + c.number + " [@]\n"), std::string::npos)
        << read.out;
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
    for (const std::string cell : {"明細\tC2\ttext 1899/12/31 [General]",
                                   "明細\tD2\ttext 22:00 [General]",
                                   "明細\tE2\tdatetime 1900-01-01 06:00 [yyyy/mm/dd hh:mm]",
                                   "集計\tC5\ttext 1899/12 [General]",
                                   "1\tA4\ttext 1899/12/31 [General]"})
        EXPECT_NE(read.out.find(cell + "\n"), std::string::npos) << cell << "\n" << read.out;
}

} // namespace
} // namespace stampora::records
