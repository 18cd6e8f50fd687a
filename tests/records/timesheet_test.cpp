/*
 * Tests for turning time-clock stamps into timesheet rows and for what is built from those rows.
 * Stamps written as "MM/DD HH:MM kind" become Events through events(). pairShifts pairs them into
 * TimesheetRow values, and described() prints each row as one line, so expected results read like
 * the sheet itself. The Union fixture reads real folders through readFolder and collectEvents,
 * merging their copies, and sorts the rows with sortRows against its NumberTable. Other tests
 * cover natural ordering of numbers, whether the result depends on input order (using seeded
 * randomness), monthly overtime past 60 hours, calendar months, date filtering and monthly totals.
 */
#include "tests/support/record_files.h"
#include "records/timesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;

// The text must be "YYYY/MM/DD HH:MM" and must parse, because parseStampTime's result is
// dereferenced as it stands.
std::int64_t minuteOf(const std::string& text) { return stampMinute(*parseStampTime(text)); }

// "02/15 08:00 出勤" for employee 0 of 2003; the list's order is the order
// in which the stamps were recorded.
std::vector<Event> events(const std::vector<std::string>& stamps)
{
    std::vector<Event> out;
    for (const std::string& stamp : stamps) {
        Event e;
        // The first 11 characters are "MM/DD HH:MM" and the kind starts after the space at index
        // 12. For example, "02/15 08:00 出勤" becomes "2003/02/15 08:00" and "出勤".
        e.minute = minuteOf("2003/" + stamp.substr(0, 11));
        e.kind = *stampKindOf(stamp.substr(12));
        // order is the stamp's position in the list, so stamps in the same minute are decided by
        // where they are written.
        e.order = out.size();
        out.push_back(e);
    }
    return out;
}

// A row as one line: date, 出勤-退勤, going-outs and their time, worked
// time, flags.
std::string described(const TimesheetRow& row)
{
    std::string text = dateText(row.date()) + " ";
    if (row.clockIn)
        text += timeText(*row.clockIn);
    text += "-";
    if (row.clockOut)
        text += (dayOf(*row.clockOut) == row.date() ? "" : dateText(dayOf(*row.clockOut)) + " ")
            + timeText(*row.clockOut);
    // This gives the count of going-outs, then their total time, e.g. "外出1/1:00" for one hour-long
    // break.
    text += " 外出" + std::to_string(row.breaks) + "/" + durationText(row.breakMinutes);
    text += " 勤務" + (row.worked ? durationText(*row.worked) : std::string("なし"));
    // The flags and their separating space are added only when flagText gives something.
    const std::string flags = flagText(row);
    return flags.empty() ? text : text + " " + flags;
}

// name becomes the gtest case name. stamps are in recording order, and rows lists the expected
// described() lines in order.
struct PairCase {
    std::string name;
    std::vector<std::string> stamps;
    std::vector<std::string> rows;
};

class Pairing : public ::testing::TestWithParam<PairCase> {};

// The whole list is compared, so the number of rows and their order are checked along with each
// row's text.
TEST_P(Pairing, GivesTheRows)
{
    std::vector<std::string> rows;
    for (const TimesheetRow& row : pairShifts(events(GetParam().stamps)))
        rows.push_back(described(row));
    EXPECT_EQ(rows, GetParam().rows);
}

// A second 出勤 while a shift is open closes it as 退勤なし with no worked time. A going-out with no
// return adds nothing to the break time. Of two going-outs, only the later one, 12:00-12:30, is
// kept, so 9:00 minus 0:30 gives 8:30. Stamps with no 出勤 before them become rows of their own. A
// clock-out exactly 24 hours later still closes the shift, while one 25 hours later does not.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Pairing,
    ::testing::Values(
        PairCase{"day_with_a_break",
                 {"02/15 08:00 出勤", "02/15 12:00 外出", "02/15 13:00 復帰", "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出1/1:00 勤務8:00"}},
        PairCase{"night_shift_belongs_to_its_clock_in",
                 {"02/15 22:00 出勤", "02/16 02:00 外出", "02/16 02:45 復帰", "02/16 06:30 退勤"},
                 {"2003/02/15 22:00-2003/02/16 06:30 外出1/0:45 勤務7:45"}},
        PairCase{"forgotten_clock_out",
                 {"02/15 08:00 出勤", "02/16 08:05 出勤", "02/16 17:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/16 08:05-17:00 外出0/0:00 勤務8:55 休憩不足"}},
        PairCase{"break_never_closed",
                 {"02/15 08:00 出勤", "02/15 12:00 外出", "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 復帰なし、休憩不足"}},
        PairCase{"second_going_out_drops_the_first",
                 {"02/15 08:00 出勤", "02/15 10:00 外出", "02/15 12:00 外出", "02/15 12:30 復帰",
                  "02/15 17:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出1/0:30 勤務8:30 復帰なし、休憩不足"}},
        PairCase{"stray_come_back",
                 {"02/15 09:00 復帰", "02/15 10:00 出勤", "02/15 11:00 復帰", "02/15 18:00 退勤"},
                 {"2003/02/15 - 外出0/0:00 勤務なし 出勤なし（復帰 09:00）",
                  "2003/02/15 10:00-18:00 外出0/0:00 勤務8:00 外出なし、休憩不足"}},
        PairCase{"stray_going_out_and_clock_out",
                 {"02/15 12:00 外出", "02/15 17:00 退勤"},
                 {"2003/02/15 - 外出0/0:00 勤務なし 出勤なし（外出 12:00）",
                  "2003/02/15 -17:00 外出0/0:00 勤務なし 出勤なし"}},
        PairCase{"clock_out_after_25_hours",
                 {"02/15 08:00 出勤", "02/16 09:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/16 -09:00 外出0/0:00 勤務なし 出勤なし"}},
        PairCase{"clock_out_after_exactly_24_hours",
                 {"02/15 08:00 出勤", "02/16 08:00 退勤"},
                 {"2003/02/15 08:00-2003/02/16 08:00 外出0/0:00 勤務24:00 休憩不足"}},
        PairCase{"open_at_the_end_with_a_break_open",
                 {"02/15 08:00 出勤", "02/15 12:00 外出"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし、復帰なし"}},
        // Within one minute the recording order decides: clocking out, then
        // straight back in, is two shifts ...
        PairCase{"equal_minutes_out_then_in",
                 {"02/15 08:00 出勤", "02/15 17:00 退勤", "02/15 17:00 出勤", "02/15 22:00 退勤"},
                 {"2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足",
                  "2003/02/15 17:00-22:00 外出0/0:00 勤務5:00"}},
        // ... while the same stamps recorded the other way round are not.
        PairCase{"equal_minutes_in_then_out",
                 {"02/15 08:00 出勤", "02/15 17:00 出勤", "02/15 17:00 退勤", "02/15 22:00 退勤"},
                 {"2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                  "2003/02/15 17:00-17:00 外出0/0:00 勤務0:00",
                  "2003/02/15 -22:00 外出0/0:00 勤務なし 出勤なし"}}),
    [](const ::testing::TestParamInfo<PairCase>& row) { return row.param.name; });

// Number 1's events go at the end of the list, so pairing cannot rely on each number's stamps
// being next to each other.
TEST(PairingNumbers, OneNumbersStampsNeverCloseAnothersShift)
{
    std::vector<Event> all = events({"02/15 08:00 出勤", "02/15 17:00 退勤"});
    std::vector<Event> other = events({"02/15 09:00 出勤", "02/15 16:00 外出"});
    for (Event& e : other) {
        // described() does not print the number, so the second row is recognised by its 09:00
        // start and its open break.
        e.number = 1;
        all.push_back(e);
    }
    const std::vector<TimesheetRow> rows = pairShifts(all);
    // The size is asserted first so that rows[0] and rows[1] are safe to index.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(described(rows[0]), "2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足");
    EXPECT_EQ(described(rows[1]), "2003/02/15 09:00- 外出0/0:00 勤務なし 退勤なし、復帰なし");
}

// The union of the copies, read from real files.
class Union : public ::testing::Test {
protected:
    testing::TempDir dir;
    // readFolder fills this with each number text it meets. rowsOf then uses it both to sort the
    // rows and to print each row's number.
    NumberTable numbers;

    std::vector<std::string> rowsOf(const std::vector<std::filesystem::path>& folders)
    {
        std::vector<Event> all;
        for (std::size_t f = 0; f < folders.size(); ++f)
            collectEvents(readFolder(folders[f], numbers), f, all);
        std::vector<TimesheetRow> rows = pairShifts(all);
        sortRows(rows, numbers);
        std::vector<std::string> out;
        for (const TimesheetRow& row : rows)
            out.push_back(numbers.text(row.number) + " " + described(row));
        return out;
    }
};

// These are lines of one employee, "305", for a day with a break. Each test joins them into the
// bytes of a copy.
const std::string in8 = line("305", "2003/02/15 08:00", "出勤");
const std::string out12 = line("305", "2003/02/15 12:00", "外出");
const std::string back13 = line("305", "2003/02/15 13:00", "復帰");
const std::string leave17 = line("305", "2003/02/15 17:00", "退勤");

TEST_F(Union, RecordsMissingFromOneCopyAreTakenFromAnother)
{
    // .dat failed on the going out, .bak1 on the clock-out.
    testing::writeCopies(dir.path(), {in8 + back13 + leave17, in8 + out12 + back13 + leave17,
                                      in8 + out12 + back13});
    // Every copy lacks a record that another holds, yet the union gives the full 08:00-17:00 day
    // with its one-hour break.
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出1/1:00 勤務8:00"}));
}

TEST_F(Union, ARecordCountsAsOftenAsTheCopyHoldingItMost)
{
    const std::string again = line("305", "2003/02/15 08:00", "出勤");
    // Only .bak holds 出勤 08:00 twice, so the union keeps it twice. The first 08:00 row stays open
    // and the second pairs with 17:00.
    testing::writeCopies(dir.path(), {in8 + leave17, in8 + leave17 + again, in8 + leave17});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00- 外出0/0:00 勤務なし 退勤なし",
                                        "305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

// .bak lists its 17:00 出勤 first in the file, yet after the union it sorts after .dat's 17:00 退勤.
// The result is two shifts, as in equal_minutes_out_then_in.
TEST_F(Union, SameMinuteFromDifferentCopiesFollowsDatThenBak)
{
    const std::string in17 = line("305", "2003/02/15 17:00", "出勤");
    const std::string leave22 = line("305", "2003/02/15 22:00", "退勤");
    // The second 出勤 is only in .bak; in time it comes after .dat's 退勤.
    testing::writeCopies(dir.path(), {in8 + leave17 + leave22, in17 + in8 + leave17 + leave22,
                                      std::nullopt});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足",
                                        "305 2003/02/15 17:00-22:00 外出0/0:00 勤務5:00"}));
}

TEST_F(Union, EmptyAndBadLinesTakeNoPart)
{
    // The bytes hold an empty line, a line with only a number, a line with an empty kind, and a
    // last line cut off with no line end. None of these adds a stamp.
    const std::string bytes = in8 + line("", "", "") + line("305", "", "")
        + "\"305\",\"2003/02/15 12:00\",\"\"\r\n" + leave17 + "\"305\",\"2003/02/15 18:0";
    testing::writeAll(dir.path(), {bytes});
    EXPECT_EQ(rowsOf({dir.path()}),
              (std::vector<std::string>{"305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

// A copy of a timesheet, as a window takes it from its worker, outlives
// the original: its numbers are its own.
TEST_F(Union, ACopiedTimesheetKeepsItsNumbers)
{
    testing::writeAll(dir.path(), {in8, line("A-7", "2003/02/15 09:00", "出勤")});
    std::vector<Event> events;
    collectEvents(readFolder(dir.path(), numbers), 0, events);
    std::optional<Timesheet> copy;
    NumberTable assigned;
    {
        // numbers is moved here and is not used again in this test.
        const Timesheet original = buildTimesheet(events, std::move(numbers), {}, {});
        copy = original;
        assigned = original.numbers;
        // The copy and the assigned table hold their texts apart from the original's, so they
        // still read after the block ends and the original is destroyed.
        EXPECT_NE(&copy->numbers.text(0), &original.numbers.text(0));
        EXPECT_NE(&assigned.text(0), &original.numbers.text(0));
    }
    std::vector<std::string> texts;
    // The rows are read through the copy only, after the original has gone.
    for (const TimesheetRow& row : copy->rows)
        texts.push_back(copy->numbers.text(row.number) + "/" + assigned.text(row.number));
    EXPECT_EQ(texts, (std::vector<std::string>{"305/305", "A-7/A-7"}));
    // Adding a text both tables already hold gives the same number in each.
    EXPECT_EQ(copy->numbers.add("A-7"), assigned.add("A-7"));
}

TEST_F(Union, FoldersAreAddedTogether)
{
    // TempDir is joined with operator/ here to make two sub-folders.
    std::filesystem::create_directory(dir / "entrance");
    std::filesystem::create_directory(dir / "yard");
    testing::writeAll(dir / "entrance", {in8});
    testing::writeAll(dir / "yard", {leave17, line("10", "2003/02/15 09:00", "出勤")});
    // The 08:00 in "entrance" and the 17:00 in "yard" pair into one shift. Number 10 sorts before
    // 305 by value, not by text.
    EXPECT_EQ(rowsOf({dir / "entrance", dir / "yard"}),
              (std::vector<std::string>{"10 2003/02/15 09:00- 外出0/0:00 勤務なし 退勤なし",
                                        "305 2003/02/15 08:00-17:00 外出0/0:00 勤務9:00 休憩不足"}));
}

struct OrderCase {
    std::string smaller;
    std::string larger;
};

class NumberOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NumberOrder, DigitRunsCompareAsNumbers)
{
    EXPECT_LT(compareNumbers(GetParam().smaller, GetParam().larger), 0);
    // Both directions are checked, so the comparison has to be antisymmetric as well as ordered.
    EXPECT_GT(compareNumbers(GetParam().larger, GetParam().smaller), 0);
}

// Digit runs compare by value, as with "9" before "10" and "A2" before "A10". When values are
// equal, "09" comes before "9". The empty text comes first, and a shorter prefix comes before its
// extension. Digits come before letters, and ASCII before "社員". Twenty-digit runs, beyond what
// std::uint64_t holds, still compare by value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberOrder,
    ::testing::Values(OrderCase{"9", "10"}, OrderCase{"A2", "A10"}, OrderCase{"2", "10A"},
                      OrderCase{"09", "9"}, OrderCase{"007", "8"}, OrderCase{"1-2", "1-10"},
                      OrderCase{"", "0"}, OrderCase{"305", "305 "}, OrderCase{"99999999", "A"},
                      OrderCase{"18446744073709551616", "18446744073709551617"},
                      OrderCase{"A", "社員"}));

TEST(NumberOrder, EqualOnlyToItself)
{
    EXPECT_EQ(compareNumbers("305", "305"), 0);
    // Only identical texts give 0. "09" and "9" are equal in value but are ordered above.
    EXPECT_EQ(compareNumbers("", ""), 0);
}

TEST(SortRows, ByNumberThenTime)
{
    NumberTable numbers;
    std::vector<TimesheetRow> rows;
    for (const auto& [number, at] : std::vector<std::pair<std::string, std::string>>{
             {"10", "2003/02/15 08:00"}, {"9", "2003/02/16 08:00"}, {"9", "2003/02/15 08:00"}}) {
        // Only number and at are set, since sortRows is expected to need nothing else.
        TimesheetRow row;
        row.number = numbers.add(number);
        row.at = minuteOf(at);
        rows.push_back(row);
    }
    sortRows(rows, numbers);
    std::vector<std::string> order;
    for (const TimesheetRow& row : rows)
        order.push_back(numbers.text(row.number) + " " + dateText(row.date()));
    // "9" comes before "10" by value, and the two rows of 9 are ordered by time.
    EXPECT_EQ(order, (std::vector<std::string>{"9 2003/02/15", "9 2003/02/16", "10 2003/02/15"}));
}

// A row as one line with its number and the stamp that started it.
std::vector<std::string> describedAll(const std::vector<TimesheetRow>& rows,
                                      const NumberTable& numbers)
{
    // The row's order is printed so that rows with the same text can still be told apart when
    // comparing two orderings.
    std::vector<std::string> out;
    for (const TimesheetRow& row : rows)
        out.push_back(numbers.text(row.number) + " #" + std::to_string(row.order) + " "
                      + described(row));
    return out;
}

// Pairing sorts the events it is given, and sortRows the rows, taking what
// is in order already as it is: whatever order they come in (mostly in
// order, as collectEvents gives them folder after folder, or any order),
// the rows and their order are the same.
TEST(Ordering, RowsDoNotDependOnTheOrderEventsAndRowsComeIn)
{
    // A fixed seed makes a failing round repeat exactly. The round number is printed with each
    // assertion.
    std::mt19937 random(5);
    NumberTable numbers;
    for (const char* number : {"10", "9", "A2", "007", "A10", "8"})
        numbers.add(number);
    const std::int64_t start = minuteOf("2003/02/15 06:00");
    for (int round = 0; round < 300; ++round) {
        std::vector<Event> all;
        // Up to 119 events get a shuffled permutation of 0..n-1 as their orders, so no two events
        // share an order.
        std::vector<std::uint64_t> orders(static_cast<std::size_t>(random() % 120));
        std::iota(orders.begin(), orders.end(), 0);
        std::shuffle(orders.begin(), orders.end(), random);
        const std::size_t folders = 1 + random() % 3;
        for (std::size_t f = 0; f < folders; ++f) {
            std::vector<Event> own;
            // Events are dealt round-robin to 1-3 folders, giving each folder a sorted run. Joined
            // together, the runs are mostly in order.
            for (std::size_t i = f; i < orders.size(); i += folders) {
                Event e;
                e.number = static_cast<std::uint32_t>(random() % numbers.size());
                // Few minutes, so that stamps often share one.
                e.minute = start + static_cast<std::int64_t>(random() % 12) * 240;
                e.kind = static_cast<StampKind>(random() % 4);
                e.order = orders[i];
                own.push_back(e);
            }
            // As collectEvents gives a folder's: by number, time, kind.
            std::sort(own.begin(), own.end(), [](const Event& a, const Event& b) {
                return std::tuple(a.number, a.minute, a.kind, a.order)
                    < std::tuple(b.number, b.minute, b.kind, b.order);
            });
            all.insert(all.end(), own.begin(), own.end());
        }
        std::vector<Event> shuffled = all;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // Pairing the folder-by-folder list and a fully shuffled one must give identical rows,
        // including their order fields.
        const std::vector<TimesheetRow> rows = pairShifts(all);
        ASSERT_EQ(describedAll(pairShifts(shuffled), numbers), describedAll(rows, numbers))
            << "round " << round;

        std::vector<TimesheetRow> expected = rows;
        // The expected order is by number value through compareNumbers, then by start minute, then
        // by order.
        std::sort(expected.begin(), expected.end(), [&](const TimesheetRow& a, const TimesheetRow& b) {
            const int c = compareNumbers(numbers.text(a.number), numbers.text(b.number));
            return c != 0 ? c < 0 : std::tie(a.at, a.order) < std::tie(b.at, b.order);
        });
        std::vector<TimesheetRow> sorted = rows;
        sortRows(sorted, numbers);
        ASSERT_EQ(describedAll(sorted, numbers), describedAll(expected, numbers)) << "round " << round;
        // Sorting is checked both on pairShifts' own output and on a shuffled copy of it.
        std::shuffle(sorted.begin(), sorted.end(), random);
        sortRows(sorted, numbers);
        ASSERT_EQ(describedAll(sorted, numbers), describedAll(expected, numbers)) << "round " << round;
    }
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
        // Up to 29 lines, about one in ten of them empty. Four numbers and three hours keep
        // duplicates frequent.
        for (int n = static_cast<int>(random() % 30); n > 0; --n)
            lines.push_back(random() % 10 == 0
                                ? line("", "", "")
                                : line(std::to_string(random() % 4),
                                       "2003/02/15 0" + std::to_string(random() % 3) + ":00",
                                       words[random() % words.size()]));
        testing::writeAll(dir.path(), lines);
        NumberTable numbers;
        RecordFolder folder = readFolder(dir.path(), numbers);
        // stamps is a shared pointer, and copies 0 and 1 hold the very same vector.
        ASSERT_EQ(folder.copies[1].stamps, folder.copies[0].stamps);
        std::vector<Event> shared;
        collectEvents(folder, 1, shared);
        // Copies 1 and 2 get vectors of their own with equal contents, while copy 0 keeps the
        // original.
        for (std::size_t c = 1; c < 3; ++c)
            folder.copies[c].stamps = std::make_shared<std::vector<Stamp>>(*folder.copies[c].stamps);
        std::vector<Event> own;
        collectEvents(folder, 1, own);
        const auto fields = [](const std::vector<Event>& events) {
            std::vector<std::tuple<std::int64_t, std::uint32_t, StampKind, std::uint64_t>> out;
            for (const Event& e : events)
                out.emplace_back(e.minute, e.number, e.kind, e.order);
            return out;
        };
        // The events must match field by field whether the copies share their stamps or not.
        ASSERT_EQ(fields(shared), fields(own)) << "round " << round;
    }
}

// Each month of each number counts its own 60 hours: what lies past them is
// the month's overtime less 60 hours, however the months' rows fall.
TEST(Months, OvertimePastSixtyHoursStartsAgainEachMonth)
{
    std::mt19937 random(12);
    NumberTable numbers;
    numbers.add("1");
    numbers.add("2");
    std::vector<Event> all;
    // 80 days from 2003/01/10 span January to March for two numbers, giving the six months
    // asserted below.
    const std::int64_t start = minuteOf("2003/01/10 00:00");
    for (std::uint32_t number = 0; number < 2; ++number) {
        for (std::int64_t day = 0; day < 80; ++day) {
            if (random() % 5 == 0)
                continue;
            // Long days, some across midnight and some across a month's end.
            const std::int64_t in = start + day * 1440 + 7 * 60 + static_cast<std::int64_t>(random() % 600);
            const std::int64_t out = in + 8 * 60 + static_cast<std::int64_t>(random() % 480);
            for (const auto& [minute, kind] : {std::pair(in, StampKind::ClockIn),
                                               std::pair(out, StampKind::ClockOut)})
                all.push_back({minute, number, kind, all.size()});
        }
    }
    std::vector<TimesheetRow> rows = pairShifts(all);
    sortRows(rows, numbers);
    computeFigures(rows, FigureSettings{});

    std::map<std::tuple<std::uint32_t, int, int>, std::pair<std::int64_t, std::int64_t>> months;
    for (const TimesheetRow& row : rows) {
        const LocalDateTime t = stampTime(row.at);
        // Rows are keyed by number and by the year and month of their start.
        auto& [overtime, past60] = months[{row.number, t.year, t.month}];
        overtime += row.overtime;
        past60 += row.overtimeOver60;
    }
    ASSERT_EQ(months.size(), 6u);
    int monthsPast60 = 0;
    for (const auto& [month, sums] : months) {
        // For example, a month with 65:00 of overtime must have 5:00 past 60 hours, and one with
        // 50:00 must have 0.
        EXPECT_EQ(sums.second, std::max<std::int64_t>(0, sums.first - 60 * 60))
            << std::get<0>(month) << " " << std::get<2>(month);
        monthsPast60 += sums.second > 0 ? 1 : 0;
    }
    // This keeps the test from passing with no month past 60 hours at all.
    EXPECT_GE(monthsPast60, 4);
}

// A month's bounds against the calendar as stampTime reads it.
TEST(Months, CalendarMonthOfEveryDayOfTwoCenturies)
{
    const std::int64_t from = dayOf(minuteOf("1950/01/01 00:00"));
    const std::int64_t to = dayOf(minuteOf("2150/01/01 00:00"));
    CalendarMonth month;
    for (std::int64_t day = from; day < to; ++day) {
        const LocalDateTime t = stampTime(day * 1440);
        // month starts default-constructed and is replaced only when it no longer contains the
        // day.
        const bool same = month.contains(day);
        if (!same)
            month = calendarMonthOf(day);
        // A fresh month must begin on the current day, and a kept one must match the calendar on a
        // later day. In other words, the month changes only on a 1st.
        ASSERT_EQ(same, month.year == t.year && month.month == t.month && month.first < day)
            << day;
        ASSERT_TRUE(month.contains(day));
        ASSERT_EQ(month.year, t.year);
        ASSERT_EQ(month.month, t.month);
        ASSERT_EQ(stampTime(month.first * 1440).day, 1);
        // first and end both fall on a 1st.
        ASSERT_EQ(stampTime(month.end * 1440).day, 1);
    }
}

// A shift across a month's end belongs, whole, to the month of its 出勤.
TEST(Months, RowsAreChosenByDateAfterPairing)
{
    const std::vector<TimesheetRow> rows = pairShifts(events(
        {"01/31 22:00 出勤", "02/01 06:00 退勤", "02/01 22:00 出勤", "02/02 06:00 退勤",
         "02/02 08:00 出勤", "02/02 09:00 外出"}));
    // The ranges are in days, as minutes divided by 1440. january has no lower bound.
    const DateRange february{minuteOf("2003/02/01 00:00") / 1440, minuteOf("2003/02/28 00:00") / 1440};
    const DateRange january{std::nullopt, minuteOf("2003/01/31 00:00") / 1440};

    std::vector<TimesheetRow> inJanuary = rows;
    keepWithin(inJanuary, january);
    ASSERT_EQ(inJanuary.size(), 1u);
    // The night shift stays whole in January, its 出勤 date, though it ends on 02/01.
    EXPECT_EQ(described(inJanuary[0]), "2003/01/31 22:00-2003/02/01 06:00 外出0/0:00 勤務8:00 休憩不足");

    std::vector<TimesheetRow> inFebruary = rows;
    keepWithin(inFebruary, february);
    ASSERT_EQ(inFebruary.size(), 2u);
    const std::vector<MonthTotal> totals = monthTotals(inFebruary);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].year, 2003);
    EXPECT_EQ(totals[0].month, 2);
    // There are two dates, 02/01 and 02/02. Only the night shift has worked time, and the open
    // 08:00 row counts as a flagged row.
    EXPECT_EQ(totals[0].daysWorked, 2);
    EXPECT_EQ(totals[0].worked, 8 * 60);
    EXPECT_EQ(totals[0].flaggedRows, 2); // a clock-out missing, a break too short
}

TEST(Months, TotalsPerNumberAndMonth)
{
    // For number 0, the 01/31 shifts of 4:00 and 4:00 make 8:00 on one date, and the 02/03 退勤 has
    // no 出勤 before it.
    std::vector<Event> all = events({"01/31 08:00 出勤", "01/31 12:00 退勤", "01/31 13:00 出勤",
                                     "01/31 17:00 退勤", "02/03 10:00 退勤"});
    // events() numbers orders from 0 again here, but these events belong to number 1.
    for (Event& e : events({"02/03 08:00 出勤", "02/03 09:30 退勤"})) {
        e.number = 1;
        all.push_back(e);
    }
    std::vector<std::string> seen;
    for (const MonthTotal& t : monthTotals(pairShifts(all)))
        seen.push_back(std::to_string(t.number) + " " + std::to_string(t.month) + " "
                       + std::to_string(t.daysWorked) + " " + durationText(t.worked) + " "
                       + std::to_string(t.flaggedRows));
    // Two shifts on one date are one day worked; a stray clock-out is a
    // flagged row but no day.
    EXPECT_EQ(seen, (std::vector<std::string>{"0 1 1 8:00 0", "0 2 0 0:00 1", "1 2 1 1:30 0"}));
}

} // namespace
} // namespace stampora::records
