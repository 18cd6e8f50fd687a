#include "records/base/counting_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace stampora::records {
namespace {

// Against std::sort by (key, then the order within it), on lists in order,
// in runs per key as records come, and in any order; keys left empty
// included.
TEST(CountingSort, OrdersByKeyThenWithinIt)
{
    std::mt19937 random(3);
    using Item = std::pair<unsigned, int>;
    const auto key = [](const Item& item) { return item.first; };
    const auto less = [](const Item& a, const Item& b) { return a.second < b.second; };
    for (int round = 0; round < 200; ++round) {
        const unsigned keys = 1 + random() % 8;
        std::vector<Item> items(random() % 60);
        for (Item& item : items)
            item = {static_cast<unsigned>(random() % keys), static_cast<int>(random() % 20)};
        std::vector<Item> expected = items;
        std::sort(expected.begin(), expected.end());
        if (round % 3 == 1)
            std::sort(items.begin(), items.end(), less); // each key's items in order already
        if (round % 3 == 2)
            items = expected;
        countingSort(items, keys, key, less);
        ASSERT_EQ(items, expected) << "round " << round;
    }
}

} // namespace
} // namespace stampora::records
