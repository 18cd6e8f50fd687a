#include "records/timesheet.h"

#include "records/check.h"
#include "records/large_blocks.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>
#include <tuple>

namespace stampora::records {
namespace {

std::uint64_t recordingOrder(std::size_t folder, std::size_t copy, std::uint32_t line)
{
    return (std::uint64_t{folder} << 34) | (std::uint64_t{copy} << 32) | line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sorts what is made of a few runs already in order, as the records of a
// few folders appended one after another are: the runs are merged, or the
// whole sorted when there are many.
template <class It, class Less>
void sortRuns(It first, It last, Less less)
{
    constexpr std::size_t mostRuns = 32;
    std::vector<It> bounds{first};
    for (It i = first; i != last && std::next(i) != last; ++i) {
        if (!less(*std::next(i), *i))
            continue;
        bounds.push_back(std::next(i));
        if (bounds.size() > mostRuns) {
            std::sort(first, last, less);
            return;
        }
    }
    bounds.push_back(last);
    while (bounds.size() > 2) {
        std::vector<It> merged{bounds.front()};
        std::size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            std::inplace_merge(bounds[r], bounds[r + 1], bounds[r + 2], less);
            merged.push_back(bounds[r + 2]);
        }
        if (r + 1 < bounds.size())
            merged.push_back(bounds.back());
        bounds.swap(merged);
    }
}

// Orders events by number, minute and recording order. collectEvents gives
// each folder's by number and time, the stamps of one minute by kind: those
// are put in recording order, and the folders' runs merged.
void sortEvents(std::vector<Event>& events)
{
    const auto before = [](const Event& a, const Event& b) {
        return std::tie(a.number, a.minute, a.order) < std::tie(b.number, b.minute, b.order);
    };
    for (auto first = events.begin(); first != events.end();) {
        auto last = std::next(first);
        while (last != events.end() && last->number == first->number
               && last->minute == first->minute)
            ++last;
        if (last - first > 1 && !std::is_sorted(first, last, before))
            std::sort(first, last, before);
        first = last;
    }
    sortRuns(events.begin(), events.end(), before);
}

} // namespace

void collectEvents(const RecordFolder& folder, std::size_t folderIndex, std::vector<Event>& events)
{
    std::size_t most = 0;
    for (const RecordCopy& copy : folder.copies)
        most = std::max(most, copy.stamps->size());
    reserveLarge(events, events.size() + most);

    // Copies that hold the same bytes share one list of stamps, and the
    // first of them gives every record.
    const auto first = std::find_if(folder.copies.begin(), folder.copies.end(),
                                    [](const RecordCopy& c) { return !c.stamps->empty(); });
    if (first == folder.copies.end())
        return;
    if (std::all_of(folder.copies.begin(), folder.copies.end(), [&](const RecordCopy& c) {
            return c.stamps->empty() || c.stamps == first->stamps;
        })) {
        const auto c = static_cast<std::size_t>(first - folder.copies.begin());
        for (const Stamp& s : *first->stamps)
            if (!s.empty())
                events.push_back({s.minute(), s.number, *s.kind, recordingOrder(folderIndex, c, s.line)});
        return;
    }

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
                events.push_back({s.minute(), s.number, *s.kind,
                                  recordingOrder(folderIndex, c, s.line)});
            }
            taken = held[c].size();
        }
    });
}

std::int64_t TimesheetRow::date() const { return dayOf(at); }

std::vector<TimesheetRow> pairShifts(std::vector<Event> events)
{
    sortEvents(events);

    std::vector<TimesheetRow> rows;
    reserveLarge(rows, events.size() / 3); // a shift is usually three or four stamps
    std::optional<TimesheetRow> shift;
    // The open going out of the open shift, if any, and its breaks so far.
    bool isOut = false;
    std::int64_t wentOut = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> breaks;
    const auto close = [&](unsigned flags) {
        if (isOut)
            shift->flags |= NoComeBack;
        shift->flags |= flags;
        rows.push_back(*shift);
        shift.reset();
        isOut = false;
        breaks.clear();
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
                if (isOut)
                    shift->flags |= NoComeBack;
                isOut = true;
                wentOut = e.minute;
            }
            break;
        case StampKind::ComeBack:
            if (!shift) {
                lone(e);
            } else if (!isOut) {
                shift->flags |= NoGoOut;
            } else {
                ++shift->breaks;
                shift->breakMinutes += e.minute - wentOut;
                breaks.emplace_back(wentOut, e.minute);
                isOut = false;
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
                const WorkSplit split = splitWork(*shift->clockIn, e.minute, breaks);
                shift->lateNight = split.lateNight;
                shift->workedOnFirstDay = split.onFirstDay;
                close(breakTooShort(*shift->worked, shift->breakMinutes) ? ShortBreak : 0u);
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
    const auto before = [&](const TimesheetRow& a, const TimesheetRow& b) {
        return std::tuple(rank[a.number], a.at, a.order) < std::tuple(rank[b.number], b.at, b.order);
    };
    if (std::is_sorted(rows.begin(), rows.end(), before))
        return;

    // pairShifts gives each number's rows together and in time order: one
    // counting pass puts the numbers in order, and a number's rows are
    // sorted only where they are not in order yet.
    std::vector<std::size_t> next(ids.size() + 1);
    for (const TimesheetRow& row : rows)
        ++next[rank[row.number] + 1];
    for (std::size_t r = 1; r < next.size(); ++r)
        next[r] += next[r - 1];
    std::vector<std::size_t> source(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        source[next[rank[rows[i].number]]++] = i;
    std::vector<TimesheetRow> sorted;
    reserveLarge(sorted, rows.size());
    for (const std::size_t i : source)
        sorted.push_back(rows[i]);
    auto begin = sorted.begin();
    for (std::size_t r = 0; r < ids.size(); ++r) {
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(next[r]);
        if (!std::is_sorted(begin, end, before))
            std::sort(begin, end, before);
        begin = end;
    }
    rows.swap(sorted);
}

void keepWithin(std::vector<TimesheetRow>& rows, const DateRange& range)
{
    std::erase_if(rows, [&](const TimesheetRow& row) { return !range.contains(row.date()); });
}

std::vector<MonthTotal> monthTotals(const std::vector<TimesheetRow>& rows)
{
    std::vector<MonthTotal> totals;
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();
    std::int64_t lastShiftDay = none;
    CalendarMonth month;
    for (const TimesheetRow& row : rows) {
        if (!month.contains(row.date()))
            month = calendarMonthOf(row.date());
        if (totals.empty() || totals.back().number != row.number
            || totals.back().year != month.year || totals.back().month != month.month) {
            totals.push_back({});
            totals.back().number = row.number;
            totals.back().year = month.year;
            totals.back().month = month.month;
            lastShiftDay = none;
        }
        MonthTotal& total = totals.back();
        if (row.clockIn && lastShiftDay != row.date()) {
            ++total.daysWorked;
            lastShiftDay = row.date();
        }
        if (row.worked) {
            total.worked += *row.worked;
            total.overtime += row.overtime;
            total.overtimeOver60 += row.overtimeOver60;
            total.holiday += row.holiday;
            total.lateNight += row.lateNight;
        }
        if (row.flags != 0)
            ++total.flaggedRows;
    }
    return totals;
}

void appendFlagText(std::string& out, const TimesheetRow& row)
{
    bool first = true;
    const auto add = [&](std::string_view flag) {
        if (!first)
            out += "、";
        out += flag;
        first = false;
    };
    if (row.flags & NoClockIn) {
        add("出勤なし");
        if (row.lone && *row.lone != StampKind::ClockOut) {
            out += "（";
            out += statusWord(*row.lone);
            out += ' ';
            appendTimeText(out, row.at);
            out += "）";
        }
    }
    if (row.flags & NoClockOut)
        add("退勤なし");
    if (row.flags & NoComeBack)
        add("復帰なし");
    if (row.flags & NoGoOut)
        add("外出なし");
    if (row.flags & ShortBreak)
        add("休憩不足");
}

std::string flagText(const TimesheetRow& row)
{
    std::string text;
    appendFlagText(text, row);
    return text;
}

std::optional<DateRange> coveredDays(const DateRange& range, const std::vector<TimesheetRow>& rows)
{
    DateRange days = range;
    for (const TimesheetRow& row : rows) {
        if (range.from && range.to)
            break;
        const std::int64_t day = row.date();
        if (!range.from)
            days.from = std::min(days.from.value_or(day), day);
        if (!range.to)
            days.to = std::max(days.to.value_or(day), day);
    }
    if (!days.from || !days.to)
        return std::nullopt;
    return days;
}

Timesheet buildTimesheet(std::vector<Event> events, NumberTable numbers, const DateRange& range,
                         const FigureSettings& settings)
{
    Timesheet sheet;
    sheet.numbers = std::move(numbers);
    sheet.rows = pairShifts(std::move(events));
    sortRows(sheet.rows, sheet.numbers);
    computeFigures(sheet.rows, settings);
    keepWithin(sheet.rows, range);
    sheet.totals = monthTotals(sheet.rows);
    sheet.range = range;
    sheet.days = coveredDays(range, sheet.rows);
    sheet.settings = settings;
    return sheet;
}

std::vector<BookLine> attendanceBook(const std::vector<TimesheetRow>& rows, std::uint32_t number,
                                     const DateRange& days)
{
    std::vector<BookLine> lines;
    if (!days.from || !days.to)
        return lines;
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [&](const TimesheetRow& row) { return row.number == number; });
    const auto last = std::find_if(first, rows.end(),
                                   [&](const TimesheetRow& row) { return row.number != number; });
    auto next = first;
    for (std::int64_t day = *days.from; day <= *days.to; ++day) {
        // Rows before the period are not shown; the caller keeps them out.
        while (next != last && next->date() < day)
            ++next;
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
    for (const TimesheetRow& row : rows)
        if (out.empty() || out.back() != row.number)
            out.push_back(row.number);
    return out;
}

std::vector<MonthTotal> totalsOf(const std::vector<MonthTotal>& totals, std::uint32_t number)
{
    std::vector<MonthTotal> out;
    std::copy_if(totals.begin(), totals.end(), std::back_inserter(out),
                 [&](const MonthTotal& total) { return total.number == number; });
    return out;
}

void appendDateText(std::string& out, std::int64_t day)
{
    // Digit by digit: a timesheet has a date in every row.
    const LocalDateTime t = stampTime(day * 1440);
    char text[] = "0000/00/00";
    const auto put = [&text](std::size_t end, int value, int digits) {
        for (; digits > 0; --digits, value /= 10)
            text[--end] = static_cast<char>('0' + value % 10);
    };
    put(4, t.year, 4);
    put(7, t.month, 2);
    put(10, t.day, 2);
    out.append(text, sizeof text - 1);
}

void appendTimeText(std::string& out, std::int64_t minute)
{
    const std::int64_t inDay = minute - dayOf(minute) * 1440;
    const auto digit = [](std::int64_t value) { return static_cast<char>('0' + value % 10); };
    const char text[] = {digit(inDay / 600), digit(inDay / 60), ':', digit(inDay % 60 / 10),
                         digit(inDay)};
    out.append(text, sizeof text);
}

void appendDurationText(std::string& out, std::int64_t minutes)
{
    char text[32];
    const std::to_chars_result hours = std::to_chars(text, text + sizeof text - 3, minutes / 60);
    char* end = hours.ptr;
    *end++ = ':';
    *end++ = static_cast<char>('0' + minutes % 60 / 10);
    *end++ = static_cast<char>('0' + minutes % 10);
    out.append(text, end);
}

std::string dateText(std::int64_t day)
{
    std::string text;
    appendDateText(text, day);
    return text;
}

std::string timeText(std::int64_t minute)
{
    std::string text;
    appendTimeText(text, minute);
    return text;
}

std::string durationText(std::int64_t minutes)
{
    std::string text;
    appendDurationText(text, minutes);
    return text;
}

std::string periodText(const DateRange& days)
{
    return (days.from ? dateText(*days.from) : std::string()) + "〜"
        + (days.to ? dateText(*days.to) : std::string());
}

std::string settingsText(const FigureSettings& settings)
{
    return "週の起算日 " + std::string(weekdayName(settings.weekStart)) + "曜日、法定休日 "
        + (settings.legalHoliday ? std::string(weekdayName(*settings.legalHoliday)) + "曜日"
                                 : std::string("なし"))
        + "、週の法定労働時間 " + std::to_string(settings.weeklyHours) + " 時間";
}

} // namespace stampora::records
