// CSV fields written and read back: whatever appendCsvField writes,
// readCsv gives back byte for byte, and the timesheet's CSV, written with
// the same quoting, reads back as 明細's texts.
#include "records/base/csv_fields.h"
#include "records/reading/events.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/sheets/csv_writer.h"
#include "records/figures/number_order.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

// written is the exact byte string expected, so the test pins the quoting as well as the round
// trip.
struct FieldCase {
    std::string name;
    std::vector<std::string> fields;
    std::string written; // the record as appendCsvField writes it, CR LF after it
};

class CsvRoundTrip : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvRoundTrip, WrittenFieldsReadBackAsThemselves)
{
    const FieldCase& c = GetParam();
    std::string bytes;
    // Fields are joined with commas and ended with CR LF, so readCsv must report crlf.
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        if (i > 0)
            bytes += ',';
        appendCsvField(bytes, c.fields[i]);
    }
    bytes += "\r\n";
    EXPECT_EQ(bytes, c.written);
    const CsvTable table = readCsv(bytes);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0].fields, c.fields);
    EXPECT_EQ(table.crlf, true);
}

// Quotes appear only around a field holding a comma, a quote, CR or LF, and an inner quote is
// doubled. Spaces and tabs stay bare and are kept on reading.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvRoundTrip,
    ::testing::Values(
        FieldCase{"plain", {"007", "山田 太郎", ""}, "007,山田 太郎,\r\n"},
        FieldCase{"comma", {"1,2", "x"}, "\"1,2\",x\r\n"},
        FieldCase{"quotation_marks", {"a\"b", "\""}, "\"a\"\"b\",\"\"\"\"\r\n"},
        FieldCase{"line_breaks", {"a\r\nb", "c\nd", "e\rf"}, "\"a\r\nb\",\"c\nd\",\"e\rf\"\r\n"},
        FieldCase{"spaces_kept", {" 7 ", "\t"}, " 7 ,\t\r\n"},
        // 0x5C, the second byte of 表 in code page 932, is no structure.
        FieldCase{"code_page_932", {"\x95\x5C", "\x83\x5C,"}, "\x95\x5C,\"\x83\x5C,\"\r\n"}),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return row.param.name; });

TEST(CsvRoundTrip, QuotedWhenAsked)
{
    std::string bytes;
    // The third argument forces quotes on a field needing none, and a byte order mark inside the
    // field survives the round trip.
    appendCsvField(bytes, "\xEF\xBB\xBF社員番号", true);
    EXPECT_EQ(bytes, "\"\xEF\xBB\xBF社員番号\"");
    EXPECT_EQ(readCsv(bytes).records[0].fields[0], "\xEF\xBB\xBF社員番号");
}

TEST(CsvRoundTrip, TimesheetCsvReadsBackAsDetailTexts)
{
    testing::TempDir dir;
    // The number holds a comma and quotes, so the sheet must quote it, and the first shift runs
    // past midnight.
    testing::writeAll(dir.path(), {testing::line("1,\"2\"", "2003/02/15 22:00", "出勤"),
                                   testing::line("1,\"2\"", "2003/02/16 06:05", "退勤"),
                                   testing::line("7", "2003/02/16 12:00", "復帰")});
    NumberTable numbers;
    std::vector<Event> events;
    collectEvents(readFolder(dir.path(), numbers), 0, events);
    std::vector<TimesheetRow> rows = pairShifts(events);
    sortRows(rows, numbers);
    const SheetStaff staff;
    const std::string csv = timesheetCsv(rows, numbers, staff, CsvEncoding::Utf8);

    // Skips the three bytes of the UTF-8 byte order mark before the header. One header record is
    // expected plus one per row.
    const CsvTable table = readCsv(std::string_view(csv).substr(3));
    ASSERT_EQ(table.records.size(), rows.size() + 1);
    const std::vector<std::string_view> titles = columnTitles(detailColumns());
    EXPECT_EQ(table.records[0].fields, std::vector<std::string>(titles.begin(), titles.end()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(table.records[r + 1].fields, detailTexts(rows[r], numbers, ""));
}

} // namespace
} // namespace stampora::records
