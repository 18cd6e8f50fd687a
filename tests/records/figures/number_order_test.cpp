/*
 * Tests how employee numbers are ordered: compareNumbers on table-driven pairs, sortRows putting
 * rows by number and then time, and a randomized check. In that check, pairShifts and sortRows
 * must give the same rows whatever order their input comes in. Each round builds events folder by
 * folder, sorts each folder, joins them, and compares the result with a shuffled copy and with a
 * reference sort.
 */
#include "tests/records/timesheet_fixtures.h"
#include "records/figures/number_order.h"
#include "records/figures/shift_pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

using fixtures::described;
using fixtures::minuteOf;

struct OrderCase {
    std::string smaller;
    std::string larger;
};

class NumberOrder : public ::testing::TestWithParam<OrderCase> {};

// Both argument orders are checked, so a comparison that returns 0 or ignores argument order
// fails.
TEST_P(NumberOrder, DigitRunsCompareAsNumbers)
{
    EXPECT_LT(compareNumbers(GetParam().smaller, GetParam().larger), 0);
    EXPECT_GT(compareNumbers(GetParam().larger, GetParam().smaller), 0);
}

// The pairs expect digit runs to be compared by value (9 before 10, A2 before A10). Leading zeros
// go before the same value without them (09 before 9), while 007 still goes before 8. Empty text
// comes first, a trailing space comes after, and digits come before letters. Runs past the uint64
// range stay ordered, and letters come before 社員.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberOrder,
    ::testing::Values(OrderCase{"9", "10"}, OrderCase{"A2", "A10"}, OrderCase{"2", "10A"},
                      OrderCase{"09", "9"}, OrderCase{"007", "8"}, OrderCase{"1-2", "1-10"},
                      OrderCase{"", "0"}, OrderCase{"305", "305 "}, OrderCase{"99999999", "A"},
                      OrderCase{"18446744073709551616", "18446744073709551617"},
                      OrderCase{"A", "社員"}));

// Only identical texts are equal; since 09 sorts before 9, numbers of the same value that differ
// in zeros are not equal.
TEST(NumberOrder, EqualOnlyToItself)
{
    EXPECT_EQ(compareNumbers("305", "305"), 0);
    EXPECT_EQ(compareNumbers("", ""), 0);
}

TEST(SortRows, ByNumberThenTime)
{
    NumberTable numbers;
    std::vector<TimesheetRow> rows;
    for (const auto& [number, at] : std::vector<std::pair<std::string, std::string>>{
             {"10", "2003/02/15 08:00"}, {"9", "2003/02/16 08:00"}, {"9", "2003/02/15 08:00"}}) {
        TimesheetRow row;
        // 10 is added to the table first, so the expected order shows sortRows going by the
        // number's text and not by when it was added.
        row.number = numbers.add(number);
        row.at = minuteOf(at);
        rows.push_back(row);
    }
    sortRows(rows, numbers);
    std::vector<std::string> order;
    for (const TimesheetRow& row : rows)
        order.push_back(numbers.text(row.number) + " " + dateText(row.date()));
    EXPECT_EQ(order, (std::vector<std::string>{"9 2003/02/15", "9 2003/02/16", "10 2003/02/15"}));
}

// A row as one line with its number and the stamp that started it.
std::vector<std::string> describedAll(const std::vector<TimesheetRow>& rows,
                                      const NumberTable& numbers)
{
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
    // The fixed seed makes the 300 rounds repeatable, and each assertion streams the round number
    // so a failure can be replayed.
    std::mt19937 random(5);
    NumberTable numbers;
    // These are added in an order unlike their compareNumbers order (007, 8, 9, 10, A2, A10).
    for (const char* number : {"10", "9", "A2", "007", "A10", "8"})
        numbers.add(number);
    const std::int64_t start = minuteOf("2003/02/15 06:00");
    for (int round = 0; round < 300; ++round) {
        std::vector<Event> all;
        // Each round has 0 to 119 events, and each gets a distinct recording order from a shuffled
        // 0..n-1.
        std::vector<std::uint64_t> orders(static_cast<std::size_t>(random() % 120));
        std::iota(orders.begin(), orders.end(), 0);
        std::shuffle(orders.begin(), orders.end(), random);
        // There are one to three folders, and event i goes to folder i mod folders.
        const std::size_t folders = 1 + random() % 3;
        for (std::size_t f = 0; f < folders; ++f) {
            std::vector<Event> own;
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
        // all is sorted within each folder but not across folders, while shuffled has no order;
        // both must describe the same rows.
        const std::vector<TimesheetRow> rows = pairShifts(all);
        ASSERT_EQ(describedAll(pairShifts(shuffled), numbers), describedAll(rows, numbers))
            << "round " << round;

        std::vector<TimesheetRow> expected = rows;
        // The reference order is built apart from sortRows: compareNumbers on the texts, then
        // time, then recording order to break ties.
        std::sort(expected.begin(), expected.end(), [&](const TimesheetRow& a, const TimesheetRow& b) {
            const int c = compareNumbers(numbers.text(a.number), numbers.text(b.number));
            return c != 0 ? c < 0 : std::tie(a.at, a.order) < std::tie(b.at, b.order);
        });
        std::vector<TimesheetRow> sorted = rows;
        sortRows(sorted, numbers);
        ASSERT_EQ(describedAll(sorted, numbers), describedAll(expected, numbers)) << "round " << round;
        // Sorting again from a shuffle checks that sortRows does not rely on its input being
        // nearly in order.
        std::shuffle(sorted.begin(), sorted.end(), random);
        sortRows(sorted, numbers);
        ASSERT_EQ(describedAll(sorted, numbers), describedAll(expected, numbers)) << "round " << round;
    }
}

} // namespace
} // namespace stampora::records
