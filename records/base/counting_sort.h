#pragma once

// Sorting what mostly comes grouped already: items with a small whole-number
// key (an employee number's index or rank) are put in key order by one
// counting pass, then each key's items sorted only where they are not in
// order yet. For the stamps of a record file and the rows of a timesheet,
// which come by number and in time within each.
#include "records/base/large_blocks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace stampora::records {

// Orders `items` by key(item) (below keyCount), then by `less` within a
// key. Each item is copied once, in its new order: where each goes is found
// first, so the sorted items are written one after another.
template <class T, class Key, class Less>
void countingSort(std::vector<T>& items, std::size_t keyCount, Key key, Less less)
{
    std::vector<std::size_t> next(keyCount + 1);
    for (const T& item : items)
        ++next[key(item) + 1];
    for (std::size_t k = 1; k < next.size(); ++k)
        next[k] += next[k - 1];
    std::vector<std::size_t> source(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        source[next[key(items[i])]++] = i;
    std::vector<T> sorted;
    reserveLarge(sorted, items.size());
    for (const std::size_t i : source)
        sorted.push_back(items[i]);
    // Each key's items now end where the next key's begin.
    auto begin = sorted.begin();
    for (std::size_t k = 0; k < keyCount; ++k) {
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(next[k]);
        if (!std::is_sorted(begin, end, less))
            std::sort(begin, end, less);
        begin = end;
    }
    items.swap(sorted);
}

} // namespace stampora::records
