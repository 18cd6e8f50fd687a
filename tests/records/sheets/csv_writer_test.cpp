/*
 * Tests timesheetCsv. The Csv fixture writes record lines to a temporary folder and builds rows
 * from them with readFolder, collectEvents, pairShifts and sortRows. The output has a fixed header
 * and CRLF line ends. UTF-8 output starts with a byte order mark and CP932 output has none.
 */
#include "core/cp932.h"
#include "tests/support/record_files.h"
#include "records/sheets/csv_writer.h"
#include "records/reading/events.h"
#include "records/figures/number_order.h"
#include "records/figures/shift_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;

class Csv : public ::testing::Test {
protected:
    testing::TempDir dir;
    NumberTable numbers;

    // The rows come from the same reading path the program uses, with ids taken from the fixture's
    // table.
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

// With no staff the name column stays empty.
const SheetStaff noStaff;
const std::string header = "社員番号,氏名,日付,出勤,退勤,外出回数,外出時間,勤務時間,時間外,深夜,休日,注意\r\n";

TEST_F(Csv, Utf8WithByteOrderMarkAndCrLf)
{
    // Worked from 22:00 to 06:05 is 485 minutes, less the 20-minute outing, which gives 7:45. The
    // night hours from 22:00 to 05:00 are 420 minutes, less the same 20, which gives 6:40. The
    // later lone 復帰 becomes its own row with only a note.
    const auto rows = rowsOf({line("007", "2003/02/15 22:00", "出勤"),
                              line("007", "2003/02/16 01:00", "外出"),
                              line("007", "2003/02/16 01:20", "復帰"),
                              line("007", "2003/02/16 06:05", "退勤"),
                              line("007", "2003/02/16 12:00", "復帰")});
    EXPECT_EQ(timesheetCsv(rows, numbers, noStaff, CsvEncoding::Utf8),
              "\xEF\xBB\xBF" + header
                  + "007,,2003/02/15,22:00,2003/02/16 06:05,1,0:20,7:45,0:00,6:40,0:00,休憩不足\r\n"
                    "007,,2003/02/16,,,,,,,,,出勤なし（復帰 12:00）\r\n");
}

TEST_F(Csv, NumbersAreQuotedOrDefusedAsNeeded)
{
    // A comma or quote makes the field quoted with doubled quotes. A leading = or - is prefixed
    // with an apostrophe. A leading space is left as it is.
    const auto rows = rowsOf({line("1,\"2\"", "2003/02/15 08:00", "出勤"),
                              line("=1+1", "2003/02/15 08:00", "出勤"),
                              line("-5", "2003/02/15 08:00", "出勤"),
                              line(" 7", "2003/02/15 08:00", "出勤")});
    const std::string csv = timesheetCsv(rows, numbers, noStaff, CsvEncoding::Utf8);
    EXPECT_NE(csv.find("\r\n\"1,\"\"2\"\"\",,2003/02/15,08:00,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n'=1+1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n'-5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n 7,"), std::string::npos) << csv;
}

TEST_F(Csv, Cp932ForOlderTools)
{
    // The half-width ｱ encodes to the single byte 0xB1. The hex escape in the expected text is
    // split so that "1" is not read into it. With no 退勤 the out column is empty and only the note
    // follows.
    const auto rows = rowsOf({line("ｱ1", "2003/02/15 08:00", "出勤")});
    std::string expected;
    cp932::encode(header, expected);
    expected.pop_back();
    expected.pop_back();
    expected += "\r\n\xB1" "1,,2003/02/15,08:00,,0,0:00,,,,,\x91\xDE\x8B\xCE\x82\xC8\x82\xB5\r\n";
    EXPECT_EQ(timesheetCsv(rows, numbers, noStaff, CsvEncoding::Cp932), expected);
}

TEST_F(Csv, NoRowsIsTheHeaderAlone)
{
    // No rows gives the byte order mark and header with nothing after them.
    EXPECT_EQ(timesheetCsv({}, numbers, noStaff, CsvEncoding::Utf8), "\xEF\xBB\xBF" + header);
}

} // namespace
} // namespace stampora::records
