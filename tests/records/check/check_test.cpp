/*
 * Tests how a record folder's three copies, .dat, .bak and .bak1, are compared. differences lists
 * each record not held the same number of times in every existing copy, differenceCount must agree
 * with it, and findFaults tells whether the folder is sound. Each CheckCase writes its copies,
 * reads them into a RecordFolder with a NumberTable, and turns every difference into one string
 * with described, so the expected list is written out as text. A second test checks that an
 * employee number longer than a workbook cell can hold makes its line a bad line, named by file
 * and line, while a number exactly at the limit in characters is accepted.
 */
#include "records/check/check.h"
#include "records/front/folder_reading.h"
#include "records/base/utf8_text.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

using testing::Copies;
using testing::joined;
using testing::line;

// Four record lines; c has the same time and status as b under another number, so the two never
// count as one record.
const std::string a = line("305", "2003/02/15 08:59", "出勤");
const std::string b = line("305", "2003/02/15 12:00", "外出");
const std::string c = line("9", "2003/02/15 12:00", "外出");
const std::string d = line("305", "2003/02/15 17:30", "退勤");
// A line whose three fields are all empty is still a record, counted and compared like any other.
const std::string empty = line("", "", "");
// The four records in order, one line each, as .dat would hold them.
const std::string all = a + b + c + d;

struct CheckCase {
    std::string name;
    Copies copies;
    // Each difference as the record, then the lines of .dat, .bak and .bak1
    // ("-" for a copy that does not exist).
    std::vector<std::string> differences;
    // What findFaults(...).counts.sound() must return for the folder.
    bool sound;
};

class Check : public ::testing::TestWithParam<CheckCase> {
protected:
    testing::TempDir dir;
    // Filled while the folder is read and used again to show each record, so both must be the same
    // table.
    NumberTable numbers;
};

std::string described(const CopyDifference& difference, const RecordFolder& folder,
                      const NumberTable& numbers)
{
    std::string text = shownRecord(difference.record, numbers);
    for (std::size_t copy = 0; copy < 3; ++copy) {
        text += ' ';
        // Goes by whether the copy exists, not by whether it has lines, so an existing copy
        // without the record shows "[]" and a missing copy shows "-".
        if (!folder.copies[copy].exists) {
            text += '-';
            continue;
        }
        text += '[';
        for (std::size_t i = 0; i < difference.lines[copy].size(); ++i)
            text += (i ? "," : "") + std::to_string(difference.lines[copy][i]);
        text += ']';
    }
    return text;
}

TEST_P(Check, FindsEveryDifferenceAndNothingElse)
{
    testing::writeCopies(dir.path(), GetParam().copies);
    const RecordFolder folder = readFolder(dir.path(), numbers);
    std::vector<std::string> found;
    for (const CopyDifference& difference : differences(folder))
        found.push_back(described(difference, folder, numbers));
    EXPECT_EQ(found, GetParam().differences);
    // The count must match the listed differences exactly, as with record_held_twice, where one
    // record gives one difference whatever its line numbers.
    EXPECT_EQ(differenceCount(folder), GetParam().differences.size());
    // Soundness is asked apart from the differences: a missing copy, or a torn last line, makes a
    // folder unsound with no difference listed.
    EXPECT_EQ(findFaults(folder, numbers).counts.sound(), GetParam().sound);
}

// Records as shownRecord renders them: each field quoted, joined by commas.
const std::string A = "\"305\",\"2003/02/15 08:59\",\"出勤\"";
const std::string C = "\"9\",\"2003/02/15 12:00\",\"外出\"";
const std::string D = "\"305\",\"2003/02/15 17:30\",\"退勤\"";

INSTANTIATE_TEST_SUITE_P(
    Folders, Check,
    ::testing::Values(
        CheckCase{"identical", {all, all, all}, {}, true},
        // Clocks sharing a folder may append to the copies in turns.
        CheckCase{"order_only", {all, b + a + d + c, d + c + b + a}, {}, true},
        CheckCase{"line_missing_from_one_copy", {all, all, a + b + d},
                  {C + " [3] [3] []"}, false},
        CheckCase{"record_held_twice", {all + a, all, all}, {A + " [1,5] [1] [1]"}, false},
        CheckCase{"record_only_in_a_backup", {a + b + c, all, a + b + c},
                  {D + " [] [4] []"}, false},
        CheckCase{"differences_in_file_order", {a + b + c, b + c + d, a + b + c + d},
                  {A + " [1] [] [1]", D + " [] [3] [4]"}, false},
        // Where a backup's lines are taken from .dat's reading: at the
        // very first and last lines, and a line held twice in a row.
        CheckCase{"first_and_last_lines_differ", {all, b + c + d, a + b + c},
                  {A + " [1] [] [1]", D + " [4] [3] []"}, false},
        CheckCase{"line_twice_in_a_row", {all, a + a + b + c + d, all}, {A + " [1] [1,2] [1]"},
                  false},
        CheckCase{"empty_records_count_too", {all + empty + empty, all + empty, all + empty},
                  {"\"\",\"\",\"\" [5,6] [5] [5]"}, false},
        CheckCase{"missing_copy_is_not_compared", {all, std::nullopt, all}, {}, false},
        CheckCase{"only_one_copy", {std::nullopt, std::nullopt, all}, {}, false},
        CheckCase{"torn_tail_is_no_record", {all + a.substr(0, 20), all, all}, {}, false},
        CheckCase{"sound_with_empty_records", {all + empty, all + empty, all + empty}, {}, true}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return row.param.name; });

// A number longer than a workbook's cell holds makes its line no record:
// named with its file and line, as a bad line, one character shorter a
// record like any other.
TEST(CheckReport, NamesANumberNoCellHolds)
{
    testing::TempDir dir;
    // Exactly cellCharacterLimit digits: the longest number a cell takes, so this line stays a
    // record.
    const std::string longest = line(std::string(cellCharacterLimit, '7'), "2003/02/15 08:59", "出勤");
    // cellCharacterLimit - 1 digits plus one kanji: exactly the limit in characters but more in
    // bytes, since the kanji takes three bytes in UTF-8.
    const std::string kanji =
        line(std::string(cellCharacterLimit - 1, '7') + "番", "2003/02/15 09:00", "出勤");
    testing::writeAll(dir.path(), {a, longest,
                                   line(std::string(cellCharacterLimit + 1, '7'), "2003/02/15 09:00", "出勤")});
    NumberTable numbers;
    FolderFindings found = findFaults(readFolder(dir.path(), numbers), numbers);
    // The third line, one digit past the limit, is the only line over it, and it is counted as a
    // bad line three times.
    EXPECT_EQ(found.counts.badLines, 3u);
    ASSERT_EQ(found.findings.size(), 6u);
    EXPECT_EQ(found.findings[3].kind, FindingKind::LongNumber);
    EXPECT_EQ(found.findings[3].line, 3u);
    // The number in the message is the limit the test builds its lines from.
    EXPECT_EQ(found.findings[3].what, "社員番号が 32767 文字を超えていて、勤務表のセルに入りません");
    // The last timesheet warning prefixes the finding with .bak1's path and its line, then adds
    // that the line was left out.
    EXPECT_EQ(timesheetWarnings(found).back(),
              (dir / "stampora.bak1").string()
                  + " 3行目: 社員番号が 32767 文字を超えていて、勤務表のセルに入りません。この行を除きました");

    // Characters, not bytes: 32,766 digits and one kanji fit.
    testing::writeAll(dir.path(), {a, kanji});
    // The same NumberTable is used again for a second reading of the rewritten folder.
    found = findFaults(readFolder(dir.path(), numbers), numbers);
    EXPECT_TRUE(found.counts.sound());
}

} // namespace
} // namespace stampora::records
