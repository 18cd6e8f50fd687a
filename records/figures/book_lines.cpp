/*
 * Lays out an employee's attendance book: one line per day of the period. A day with several rows
 * gets one line per row, and a day without any gets a line with no row. numbersWithRows lists the
 * numbers to build books for.
 */
#include "records/figures/book_lines.h"

#include <algorithm>

namespace stampora::records {

std::vector<BookLine> attendanceBook(std::span<const TimesheetRow> rows, std::uint32_t number,
                                     const DateRange& days)
{
    std::vector<BookLine> lines;
    // Without both ends of the period there is no book.
    if (!days.from || !days.to)
        return lines;
    // The number's rows form one run in sortRows order, bounded by first and last. Both are
    // rows.end() when the number has none.
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [&](const TimesheetRow& row) { return row.number == number; });
    const auto last = std::find_if(first, rows.end(),
                                   [&](const TimesheetRow& row) { return row.number != number; });
    auto next = first;
    for (std::int64_t day = *days.from; day <= *days.to; ++day) {
        // Rows before the period are not shown; the caller keeps them out.
        while (next != last && next->date() < day)
            ++next;
        // For example, days 10 to 12 with two rows on day 11 give (10, none), (11, r1), (11, r2),
        // (12, none).
        if (next == last || next->date() != day) {
            lines.push_back({day, nullptr});
            continue;
        }
        for (; next != last && next->date() == day; ++next)
            lines.push_back({day, &*next});
    }
    return lines;
}

std::vector<std::uint32_t> numbersWithRows(const std::vector<TimesheetRow>& rows)
{
    std::vector<std::uint32_t> out;
    // Rows come grouped by number, so comparing with the last number kept drops the repeats.
    for (const TimesheetRow& row : rows)
        if (out.empty() || out.back() != row.number)
            out.push_back(row.number);
    return out;
}

} // namespace stampora::records
