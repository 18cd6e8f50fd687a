/*
 * Tests readFolder on a temporary folder: each test writes record files, reads the folder through
 * the fixture's NumberTable and checks what each copy reports. stampora.dat lands in copies[0] and
 * stampora.bak in copies[1]. The table outlives a single read, so numbers from every copy of a
 * folder share one set of ids.
 */
#include "records/reading/record_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

const std::string at = "2003/02/15 08:59";

class ReadFolder : public ::testing::Test {
protected:
    testing::TempDir dir;
    NumberTable numbers;

    // Reads with the fixture's table, so ids given in one read stay valid for the test's later
    // checks.
    RecordFolder read() { return readFolder(dir.path(), numbers); }
};

TEST_F(ReadFolder, SortsLinesIntoRecordsBadLinesAndATornTail)
{
    const std::string bytes = line("305", at, "出勤") + line("", "", "")
        + line("305", "2003/02/30 08:59", "出勤") // no such day
        + line("9", "2003/02/15 22:00", "退勤") + "\"305\",\"2003/02/15 17";
    writeBytes(dir / "stampora.dat", bytes);

    const RecordFolder folder = read();
    const RecordCopy& dat = folder.copies[0];
    ASSERT_TRUE(dat.exists);
    EXPECT_FALSE(folder.copies[1].exists);
    EXPECT_FALSE(folder.copies[2].exists);
    // Only the four ended lines are counted; the torn tail still gets the number 5 among the bad
    // lines.
    EXPECT_EQ(dat.lines, 4u);
    EXPECT_EQ(dat.emptyRecords, 1u);
    ASSERT_EQ(dat.stamps->size(), 3u);
    ASSERT_EQ(dat.badLines.size(), 2u);
    EXPECT_EQ(dat.badLines[0].line, 3u);
    EXPECT_EQ(dat.badLines[0].fault, LineFault::BadStampTime);
    EXPECT_FALSE(dat.badLines[0].torn);
    EXPECT_EQ(dat.badLines[1].line, 5u);
    EXPECT_TRUE(dat.badLines[1].torn);
    EXPECT_EQ(dat.badLines[1].shown, "\"305\",\"2003/02/15 17");

    // The stamps carry what the lines say and where they stand.
    std::vector<std::string> seen;
    // Sorted before comparing, so the test does not depend on the order the stamps come in.
    for (const Stamp& s : *dat.stamps)
        seen.push_back(shownRecord(s, numbers) + " @" + std::to_string(s.line));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"\"\",\"\",\"\" @2",
                                              "\"305\",\"2003/02/15 08:59\",\"出勤\" @1",
                                              "\"9\",\"2003/02/15 22:00\",\"退勤\" @4"}));
}

TEST_F(ReadFolder, EmptyFileExistsWithNoLines)
{
    writeBytes(dir / "stampora.bak", "");
    const RecordFolder folder = read();
    EXPECT_TRUE(folder.copies[1].exists);
    EXPECT_EQ(folder.copies[1].lines, 0u);
    EXPECT_TRUE(folder.copies[1].badLines.empty());
}

TEST_F(ReadFolder, SameNumberInTwoCopiesIsOneNumber)
{
    writeBytes(dir / "stampora.dat", line("007", at, "出勤"));
    writeBytes(dir / "stampora.bak1", line("007", at, "退勤") + line("7", at, "退勤"));
    // "007" is in both files but is added once, and "7" differs from it by its bytes, so the table
    // holds two numbers.
    read();
    EXPECT_EQ(numbers.size(), 2u);
}

// A missing path and a plain file both throw rather than reading as an empty folder.
TEST_F(ReadFolder, FolderThatIsNotThereOrNotAFolder)
{
    EXPECT_THROW(readFolder(dir / "nowhere", numbers), ReadError);
    writeBytes(dir / "file", "x");
    EXPECT_THROW(readFolder(dir / "file", numbers), ReadError);
}

} // namespace
} // namespace stampora::records
