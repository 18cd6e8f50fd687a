/*
 * Orders employee numbers the way a person reads them, and sorts timesheet rows by that order.
 * compareNumbers walks both strings together, comparing digit runs by value and other bytes one at
 * a time. sortRows ranks the number ids once with it, then orders the rows by rank, time and
 * recording order.
 */
#include "records/figures/number_order.h"

#include "records/base/counting_sort.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace stampora::records {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int compareNumbers(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t iEnd = i;
            std::size_t jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd]))
                ++jEnd;
            // Leading zeros do not change a run's value.
            while (i + 1 < iEnd && a[i] == '0')
                ++i;
            while (j + 1 < jEnd && b[j] == '0')
                ++j;
            const std::string_view x = a.substr(i, iEnd - i);
            const std::string_view y = b.substr(j, jEnd - j);
            // Once leading zeros are gone, the longer run is the larger number, and runs of equal
            // length compare as text. For "007" against "10" the runs are "7" and "10", so the
            // result is -1.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c < 0 ? -1 : 1;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One string ran out while the other still has bytes: the one with bytes left sorts after.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // This is reached only when every run and byte matched by value, as with "07" against "7". The
    // raw bytes then decide ('0' < '7' gives -1), so distinct texts never compare equal.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void sortRows(std::vector<TimesheetRow>& rows, const NumberTable& numbers)
{
    // Compare each pair of numbers once, not once per pair of rows.
    std::vector<std::uint32_t> ids(numbers.size());
    for (std::uint32_t id = 0; id < ids.size(); ++id)
        ids[id] = id;
    std::sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compareNumbers(numbers.text(a), numbers.text(b)) < 0;
    });
    std::vector<std::uint32_t> rank(ids.size());
    for (std::uint32_t r = 0; r < ids.size(); ++r)
        rank[ids[r]] = r;
    const auto before = [&](const TimesheetRow& a, const TimesheetRow& b) {
        return std::tuple(rank[a.number], a.at, a.order) < std::tuple(rank[b.number], b.at, b.order);
    };
    // Input already in this order is left as it is, without a sort.
    if (std::is_sorted(rows.begin(), rows.end(), before))
        return;
    // pairShifts gives each number's rows together and in time order.
    countingSort(rows, ids.size(), [&](const TimesheetRow& row) { return rank[row.number]; }, before);
}

} // namespace stampora::records
