/*
 * Tests that StampBoard holds a typed entry, turns it into a pending stamp with its kind's status
 * word and minute-precision time, and on record writes that stamp to the journal and shows it as
 * the echo. record clears the entry and the pending stamp. A stamp with an empty entry, or cancel,
 * clears everything without writing. A record that throws leaves every text as it was.
 */
#include "core/stamp_board.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora {
namespace {

using testing::readBytes;

// Saturday 2003/02/15 08:59:12, weekday 6; the shown stamp time drops the seconds.
const LocalDateTime workedExample{2003, 2, 15, 8, 59, 12, 6};

class Board : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Declared after dir, so the folder exists before the journal is built on it.
    RecordJournal journal{dir.path()};
    StampBoard board;

    std::string file(std::string_view name) const { return readBytes(dir.path() / name); }
    // One recorded stamp, then another pending: the echo and a stamp both shown.
    void recordThenStamp(const std::string& next, StampKind kind)
    {
        board.setEntry("305");
        board.stamp(StampKind::ClockIn, workedExample);
        board.record(journal);
        board.setEntry(next);
        // The first record wrote one 33-byte line: "305" and the time, each quoted, a four-byte
        // quoted word, two commas and CR LF.
        board.stamp(kind, workedExample);
    }
    void expectPending(const std::string& number, const std::string& at, const std::string& word)
    {
        EXPECT_EQ(board.number(), number);
        EXPECT_EQ(board.stampedAt(), at);
        EXPECT_EQ(board.status(), word);
    }
};

struct KindCase {
    StampKind kind;
    std::string word;
    std::string name;
};

class StatusWords : public ::testing::TestWithParam<KindCase> {};

TEST_P(StatusWords, StampShowsTheKindsWord)
{
    StampBoard board;
    board.setEntry("305");
    board.stamp(GetParam().kind, workedExample);
    EXPECT_EQ(statusWord(GetParam().kind), GetParam().word);
    EXPECT_EQ(board.number(), "305");
    EXPECT_EQ(board.stampedAt(), "2003/02/15 08:59");
    EXPECT_EQ(board.status(), GetParam().word);
    EXPECT_EQ(board.entry(), "305");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusWords,
    ::testing::Values(KindCase{StampKind::ClockIn, "出勤", "clock_in"},
                      KindCase{StampKind::GoOut, "外出", "go_out"},
                      KindCase{StampKind::ComeBack, "復帰", "come_back"},
                      KindCase{StampKind::ClockOut, "退勤", "clock_out"}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return row.param.name; });

TEST_F(Board, WorkedExampleRecordsAndEchoes)
{
    board.setEntry("305");
    board.stamp(StampKind::ClockIn, workedExample);
    board.record(journal);

    // The echo is the number, five spaces, the stamp time, twelve spaces, then the word.
    EXPECT_EQ(board.lastRecord(), "305     2003/02/15 08:59            出勤");
    EXPECT_EQ(board.entry(), "");
    expectPending("", "", "");
    EXPECT_EQ(file("stampora.dat"), "\"305\",\"2003/02/15 08:59\",\"\x8F\x6F\x8B\xCE\"\r\n");
}

TEST_F(Board, StampWithEmptyEntryClearsPendingAndEcho)
{
    recordThenStamp("42", StampKind::GoOut);
    board.setEntry("");

    board.stamp(StampKind::ComeBack, workedExample);

    expectPending("", "", "");
    EXPECT_EQ(board.lastRecord(), "");
    EXPECT_EQ(board.entry(), "");
    // Still only the one line from the first record.
    EXPECT_EQ(file("stampora.dat").size(), 33u) << "a stamp must never write";
}

TEST_F(Board, SecondStampReplacesTheFirstWithItsOwnTime)
{
    board.setEntry("7");
    board.stamp(StampKind::ClockIn, {2003, 2, 15, 23, 59, 58, 6});
    // Only the latest stamp stays pending, across midnight too, with its own minute.
    board.stamp(StampKind::ClockOut, {2003, 2, 16, 0, 1, 3, 0});
    expectPending("7", "2003/02/16 00:01", "退勤");
}

TEST_F(Board, EntryChangedAfterStampingDoesNotChangeThePendingStamp)
{
    board.setEntry("305");
    board.stamp(StampKind::ClockIn, {2003, 2, 15, 23, 59, 0, 6});
    board.setEntry("306");
    expectPending("305", "2003/02/15 23:59", "出勤");

    board.record(journal);

    // The stamp's own time is recorded, and the newer entry is cleared too.
    EXPECT_EQ(file("stampora.bak1"), "\"305\",\"2003/02/15 23:59\",\"\x8F\x6F\x8B\xCE\"\r\n");
    EXPECT_EQ(board.entry(), "");
}

TEST_F(Board, RecordFromIdleWritesEmptyFieldsAndEchoesSeventeenSpaces)
{
    board.record(journal);
    // With every field empty only the 5 + 12 padding spaces remain.
    EXPECT_EQ(board.lastRecord(), std::string(17, ' '));
    for (const auto name : recordFileNames)
        EXPECT_EQ(file(name), "\"\",\"\",\"\"\r\n") << name;
}

TEST_F(Board, EntryOfSpacesIsStampedAsTyped)
{
    board.setEntry("  ");
    board.stamp(StampKind::GoOut, workedExample);
    expectPending("  ", "2003/02/15 08:59", "外出");
    board.record(journal);
    // Two typed spaces plus the five padding spaces give seven before the time.
    EXPECT_EQ(board.lastRecord(), "       2003/02/15 08:59            外出");
}

TEST_F(Board, CancelClearsEverythingIncludingTheEcho)
{
    recordThenStamp("12", StampKind::ClockOut);

    board.cancel();

    EXPECT_EQ(board.entry(), "");
    expectPending("", "", "");
    EXPECT_EQ(board.lastRecord(), "");
    EXPECT_EQ(file("stampora.dat").size(), 33u) << "cancel must never write";
}

TEST_F(Board, FailedRecordChangesNoText)
{
    recordThenStamp("306", StampKind::ClockOut);
    std::filesystem::remove(dir / "stampora.bak");
    // A folder in place of the middle record file makes writing to it fail.
    std::filesystem::create_directory(dir / "stampora.bak");

    EXPECT_THROW(board.record(journal), std::system_error);

    EXPECT_EQ(board.entry(), "306");
    expectPending("306", "2003/02/15 08:59", "退勤");
    // The failed record keeps the entry, the pending stamp and the earlier echo.
    EXPECT_EQ(board.lastRecord(), "305     2003/02/15 08:59            出勤");
}

} // namespace
} // namespace stampora
