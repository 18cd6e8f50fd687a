#include "timesheet.h"

#include "check.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace stampora::records {
namespace {

std::uint64_t recordingOrder(std::size_t folder, std::size_t copy, std::uint32_t line)
{
    return (std::uint64_t{folder} << 34) | (std::uint64_t{copy} << 32) | line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void collectEvents(const RecordFolder& folder, std::size_t folderIndex, std::vector<Event>& events)
{
    forEachRecord(folder, [&](const std::array<std::span<const Stamp>, 3>& held) {
        std::size_t taken = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            if (held[c].size() <= taken)
                continue;
            if (held[c].front().empty())
                return;
            // The copy's occurrences beyond those the earlier copies already
            // gave: the last ones, since a copy that missed a record missed
            // it at the time it was made.
            for (std::size_t i = taken; i < held[c].size(); ++i) {
                const Stamp& s = held[c][i];
                events.push_back({s.minute, s.number, *s.kind,
                                  recordingOrder(folderIndex, c, s.line)});
            }
            taken = held[c].size();
        }
    });
}

std::int64_t TimesheetRow::date() const { return dayOf(at); }

std::vector<TimesheetRow> pairShifts(std::vector<Event> events)
{
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.number, a.minute, a.order) < std::tie(b.number, b.minute, b.order);
    });

    std::vector<TimesheetRow> rows;
    std::optional<TimesheetRow> shift;
    std::optional<std::int64_t> goneOut;
    const auto close = [&](unsigned flags) {
        if (goneOut)
            shift->flags |= NoComeBack;
        shift->flags |= flags;
        rows.push_back(*shift);
        shift.reset();
        goneOut.reset();
    };
    const auto lone = [&](const Event& e) {
        TimesheetRow row;
        row.number = e.number;
        row.at = e.minute;
        row.order = e.order;
        row.lone = e.kind;
        if (e.kind == StampKind::ClockOut)
            row.clockOut = e.minute;
        row.flags = NoClockIn;
        rows.push_back(row);
    };

    for (const Event& e : events) {
        if (shift && shift->number != e.number)
            close(NoClockOut);
        switch (e.kind) {
        case StampKind::ClockIn:
            if (shift)
                close(NoClockOut);
            shift.emplace();
            shift->number = e.number;
            shift->at = e.minute;
            shift->order = e.order;
            shift->clockIn = e.minute;
            break;
        case StampKind::GoOut:
            if (!shift) {
                lone(e);
            } else {
                if (goneOut)
                    shift->flags |= NoComeBack;
                goneOut = e.minute;
            }
            break;
        case StampKind::ComeBack:
            if (!shift) {
                lone(e);
            } else if (!goneOut) {
                shift->flags |= NoGoOut;
            } else {
                ++shift->breaks;
                shift->breakMinutes += e.minute - *goneOut;
                goneOut.reset();
            }
            break;
        case StampKind::ClockOut:
            if (!shift) {
                lone(e);
            } else if (e.minute - *shift->clockIn > longestShiftMinutes) {
                close(NoClockOut);
                lone(e);
            } else {
                // A going out still open is dropped before the time is worked out.
                shift->clockOut = e.minute;
                shift->worked = e.minute - *shift->clockIn - shift->breakMinutes;
                close(0);
            }
            break;
        }
    }
    if (shift)
        close(NoClockOut);
    return rows;
}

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
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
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
    std::sort(rows.begin(), rows.end(), [&](const TimesheetRow& a, const TimesheetRow& b) {
        return std::tuple(rank[a.number], a.at, a.order) < std::tuple(rank[b.number], b.at, b.order);
    });
}

std::vector<TimesheetRow> rowsWithin(const std::vector<TimesheetRow>& rows, const DateRange& range)
{
    std::vector<TimesheetRow> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [&](const TimesheetRow& row) { return range.contains(row.date()); });
    return kept;
}

std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows)
{
    std::vector<MonthTotal> totals;
    std::optional<std::int64_t> lastShiftDay;
    for (const TimesheetRow& row : rows) {
        const LocalDateTime t = stampTime(row.at);
        if (totals.empty() || totals.back().number != row.number || totals.back().year != t.year
            || totals.back().month != t.month) {
            totals.push_back({row.number, t.year, t.month, 0, 0, 0});
            lastShiftDay.reset();
        }
        MonthTotal& total = totals.back();
        if (row.clockIn && lastShiftDay != row.date()) {
            ++total.daysWorked;
            lastShiftDay = row.date();
        }
        total.worked += row.worked.value_or(0);
        if (row.flags != 0)
            ++total.flaggedRows;
    }
    return totals;
}

std::string flagText(const TimesheetRow& row)
{
    std::string text;
    const auto add = [&](std::string_view flag) {
        if (!text.empty())
            text += "、";
        text += flag;
    };
    if (row.flags & NoClockIn) {
        add("出勤なし");
        if (row.lone && *row.lone != StampKind::ClockOut)
            text += "（" + std::string(statusWord(*row.lone)) + " " + timeText(row.at) + "）";
    }
    if (row.flags & NoClockOut)
        add("退勤なし");
    if (row.flags & NoComeBack)
        add("復帰なし");
    if (row.flags & NoGoOut)
        add("外出なし");
    return text;
}

std::string dateText(std::int64_t day)
{
    const LocalDateTime t = stampTime(day * 1440);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.year, t.month, t.day);
    return text;
}

std::string timeText(std::int64_t minute)
{
    const LocalDateTime t = stampTime(minute);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

std::string durationText(std::int64_t minutes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return text;
}

} // namespace stampora::records
