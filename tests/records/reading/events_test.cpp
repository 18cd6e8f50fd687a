/*
 * Checks how stamps read from a folder's three copies, and from several folders, become timesheet
 * rows. The Union fixture writes real files, reads each folder with one shared number table,
 * gathers all events into one list, pairs them into shifts and sorts the rows, then writes each
 * row as its number's text and its description. The cases cover stamps missing from one copy,
 * stamps repeated within a copy, equal minutes across copies, bad lines, and several folders. A
 * randomized check compares events from copies that share one stamp vector with events from copies
 * holding their own.
 */
#include "tests/records/timesheet_fixtures.h"
#include "tests/support/record_files.h"
#include "records/reading/events.h"
#include "records/figures/number_order.h"
#include "records/figures/shift_pairing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;
using fixtures::described;

// The union of the copies, read from real files.
class Union : public ::testing::Test {
protected:
    testing::TempDir dir;
    // One table serves every folder that rowsOf reads, so the same written number gets one index
    // and its rows sort and print together.
    NumberTable numbers;

    std::vector<std::string> rowsOf(const std::vector<std::filesystem::path>& folders)
    {
        std::vector<Event> all;
        // Each folder's events go into the same list, and the folder's position f is passed with
        // them.
        for (std::size_t f = 0; f < folders.size(); ++f)
            collectEvents(readFolder(folders[f], numbers), f, all);
        // Pairing runs once over all folders' events, so a clock-in in one folder can close with a
        // clock-out in another: entrance's 08:00 出勤 and yard's 17:00 退勤 make one 08:00-17:00 row.
        std::vector<TimesheetRow> rows = pairShifts(all);
        sortRows(rows, numbers);
        std::vector<std::string> out;
        for (const TimesheetRow& row : rows)
            out.push_back(numbers.text(row.number) + " " + described(row));
        return out;
    }
};

const std::string in8 = line("305", "2003/02/15 08:00", "出勤");
const std::string out12 = line("305", "2003/02/15 12:00", "外出");
const std::string back13 = line("305", "2003/02/15 13:00", "復帰");
const std::string leave17 = line("305", "2003/02/15 17:00", "退勤");

TEST_F(Union, RecordsMissingFromOneCopyAreTakenFromAnother)
{
    // .dat failed on the going out, .bak1 on the clock-out.
    testing::writeCopies(dir.path(), {in8 + back13 + leave17, in8 + out12 + back13 + leave17,
                                      in8 + out12 + back13});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出1/1:00 勤務8:00"}));
}

TEST_F(Union, ARecordCountsAsOftenAsTheCopyHoldingItMost)
{
    const std::string again = line("305", "2003/02/15 08:00", "出勤");
    // Only .bak holds 08:00 出勤 twice, so both survive. One pairs with 17:00 退勤, and the other
    // becomes a row with no clock-out.
    testing::writeCopies(dir.path(), {in8 + leave17, in8 + leave17 + again, in8 + leave17});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                                        "305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

TEST_F(Union, SameMinuteFromDifferentCopiesFollowsDatThenBak)
{
    const std::string in17 = line("305", "2003/02/15 17:00", "出勤");
    const std::string leave22 = line("305", "2003/02/15 22:00", "退勤");
    // The second 出勤 is only in .bak; in time it comes after .dat's 退勤.
    testing::writeCopies(dir.path(), {in8 + leave17 + leave22, in17 + in8 + leave17 + leave22,
                                      std::nullopt});
    // .dat's 退勤 and .bak's 出勤 both fall at 17:00. Because .dat's comes first, the 08:00 shift
    // closes at 17:00 before the 17:00 shift opens.
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足",
                                        "305 2003/02/15 17:00-22:00 外出0/0:00 勤務5:00"}));
}

TEST_F(Union, EmptyAndBadLinesTakeNoPart)
{
    // Only in8 and leave17 are whole stamps. The empty record, the number with no time, the line
    // with no kind and the torn final line add nothing to the row.
    const std::string bytes = in8 + line("", "", "") + line("305", "", "")
        + "\"305\",\"2003/02/15 12:00\",\"\"\r\n" + leave17 + "\"305\",\"2003/02/15 18:0";
    testing::writeAll(dir.path(), {bytes});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

TEST_F(Union, FoldersAreAddedTogether)
{
    std::filesystem::create_directory(dir / "entrance");
    std::filesystem::create_directory(dir / "yard");
    testing::writeAll(dir / "entrance", {in8});
    testing::writeAll(dir / "yard", {leave17, line("10", "2003/02/15 09:00", "出勤")});
    EXPECT_EQ(rowsOf({dir / "entrance", dir / "yard"}),
              (std::vector<std::string>{"10 2003/02/15 09:00- 外出0/0:00 勤務なし 退勤なし",
                                        "305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

// Copies read from the same bytes share their stamps, and their events are
// taken from the first alone: the same as from three lists of their own.
TEST(Ordering, CopiesSharingTheirStampsGiveTheEventsOfThreeLists)
{
    std::mt19937 random(8);
    testing::TempDir dir;
    const std::vector<std::string> words{"出勤", "外出", "復帰", "退勤"};
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> lines;
        for (int n = static_cast<int>(random() % 30); n > 0; --n)
            lines.push_back(random() % 10 == 0
                                ? line("", "", "")
                                : line(std::to_string(random() % 4),
                                       "2003/02/15 0" + std::to_string(random() % 3) + ":00",
                                       words[random() % words.size()]));
        testing::writeAll(dir.path(), lines);
        NumberTable numbers;
        RecordFolder folder = readFolder(dir.path(), numbers);
        // These are shared_ptr comparisons: equal pointers mean .bak was given .dat's very vector,
        // which is the sharing this test needs.
        ASSERT_EQ(folder.copies[1].stamps, folder.copies[0].stamps);
        std::vector<Event> shared;
        collectEvents(folder, 1, shared);
        // Copies 1 and 2 now each hold an equal vector of their own, so the second collection sees
        // three separate lists.
        for (std::size_t c = 1; c < 3; ++c)
            folder.copies[c].stamps = std::make_shared<std::vector<Stamp>>(*folder.copies[c].stamps);
        std::vector<Event> own;
        collectEvents(folder, 1, own);
        // Events are compared in list order by minute, number, kind and order, so any difference
        // in how they are ordered also fails the check.
        const auto fields = [](const std::vector<Event>& events) {
            std::vector<std::tuple<std::int64_t, std::uint32_t, StampKind, std::uint64_t>> out;
            for (const Event& e : events)
                out.emplace_back(e.minute, e.number, e.kind, e.order);
            return out;
        };
        ASSERT_EQ(fields(shared), fields(own)) << "round " << round;
    }
}

} // namespace
} // namespace stampora::records
