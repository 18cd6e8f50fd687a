// Reads arbitrary bytes back as one folder's three record files, as real
// files, and makes the timesheet of them the way stampora-records does:
// check, events, rows and figures, the CSV in both encodings, each number's
// attendance book and the workbook. Beyond not crashing, every result must
// keep what it promises:
//  - each copy as read equals a plain line-by-line reading of its bytes, so
//    the reader's shortcuts for backups alike or nearly alike with .dat
//    cannot change what is read;
//  - the check's counts, differences and report agree with those readings;
//  - events, rows, figures, CSV, attendance books and workbook keep their
//    documented properties and the law's bounds, on a copy of the
//    timesheet that outlives the original, as a window's worker hands it on.
//
// The input is a header of 14 bytes, then up to three parts separated by
// the marker FD FE FF (bytes code page 932 never uses):
//   h[0]      bits 0-1: .dat is part 0, or absent when 3;
//             bits 2-3: .bak is 0 part 1, 1 part 0 with a slice replaced by
//             part 1, 2 part 0 as it is, 3 absent; bits 4-5: .bak1 the same
//             with part 2
//   h[1..4]   .bak's slice: start and length, 16 bits each, taken modulo
//             what part 0 allows
//   h[5..8]   .bak1's slice
//   h[9]      legal day off, modulo 8: 0 Sunday .. 6 Saturday, 7 none
//   h[10]     week start modulo 7; bit 7: 44 weekly hours instead of 40
//   h[11]     bit 0: the range has a start, bit 1: an end
//   h[12]     the start, in days from the earliest record's date (signed)
//   h[13]     the end, in days after the start (whether the range has one
//             or not)
#include "records/check.h"
#include "core/cp932.h"
#include "records/record_copies.h"
#include "core/record_journal.h"
#include "records/sheets.h"
#include "records/timesheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace stampora;
using namespace stampora::records;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "records_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void require(bool holds, const char* what, const std::string& detail = {})
{
    if (!holds)
        fail(what, detail);
}

std::string n(std::int64_t value) { return std::to_string(value); }

constexpr std::size_t headerSize = 14;
constexpr std::string_view marker = "\xFD\xFE\xFF";

// Longest period whose attendance books and workbook are made: a longer one
// costs a sheet row per day and number, and shows nothing new.
constexpr std::int64_t bookDaysTried = 800;
// The workbook's own limits, as writeTimesheetXlsx documents them.
constexpr std::size_t sheetRows = 1048576;
constexpr std::int64_t longestBookDays = sheetRows / 2;

struct Plan {
    std::array<std::optional<std::string>, 3> files; // .dat, .bak, .bak1; none: absent
    FigureSettings settings;
    bool hasFrom = false;
    bool hasTo = false;
    int fromOffset = 0;
    int length = 0;
};

Plan planOf(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, headerSize> h{};
    std::copy_n(data, std::min(size, headerSize), h.begin());
    const std::string_view body = size > headerSize
        ? std::string_view(reinterpret_cast<const char*>(data) + headerSize, size - headerSize)
        : std::string_view();

    std::array<std::string_view, 3> parts;
    std::string_view rest = body;
    for (std::size_t p = 0; p < 2; ++p) {
        const std::size_t at = rest.find(marker);
        if (at == std::string_view::npos) {
            parts[p] = rest;
            rest = {};
            break;
        }
        parts[p] = rest.substr(0, at);
        rest = rest.substr(at + marker.size());
    }
    parts[2] = rest;

    Plan plan;
    const std::string_view source = parts[0];
    if ((h[0] & 3) != 3)
        plan.files[0] = std::string(source);
    for (std::size_t b = 1; b < 3; ++b) {
        const unsigned mode = (h[0] >> (2 * b)) & 3;
        const std::size_t at = 1 + 4 * (b - 1);
        const std::size_t start = (std::size_t{h[at]} << 8 | h[at + 1]) % (source.size() + 1);
        const std::size_t cut
            = (std::size_t{h[at + 2]} << 8 | h[at + 3]) % (source.size() - start + 1);
        switch (mode) {
        case 0:
            plan.files[b] = std::string(parts[b]);
            break;
        case 1:
            plan.files[b] = std::string(source.substr(0, start)) + std::string(parts[b])
                + std::string(source.substr(start + cut));
            break;
        case 2:
            plan.files[b] = std::string(source);
            break;
        default:
            break;
        }
    }
    if (h[9] % 8 == 7)
        plan.settings.legalHoliday.reset();
    else
        plan.settings.legalHoliday = h[9] % 8;
    plan.settings.weekStart = h[10] % 7;
    plan.settings.weeklyHours = (h[10] & 0x80) != 0 ? 44 : 40;
    plan.hasFrom = (h[11] & 1) != 0;
    plan.hasTo = (h[11] & 2) != 0;
    plan.fromOffset = static_cast<std::int8_t>(h[12]);
    plan.length = h[13];
    return plan;
}

std::filesystem::path scratch;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create a file in the scratch folder", file.string());
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0)
            fail("cannot write a file in the scratch folder", file.string());
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
}

// A record as text, independent of the NumberTable's ids: number, minute
// (0 for an empty record), kind (-1 for an empty record).
using Key = std::tuple<std::string, std::int64_t, int>;

std::string shown(const Key& key)
{
    return shownBytes(std::get<0>(key)) + " @" + n(std::get<1>(key)) + " kind "
        + n(std::get<2>(key));
}

struct Reference {
    std::size_t lines = 0;
    std::size_t emptyRecords = 0;
    std::vector<BadLine> badLines;
    std::vector<std::pair<Key, std::uint32_t>> stamps; // sorted
};

// The plain reading: split at every LF, each line read on its own.
Reference readPlainly(std::string_view bytes)
{
    Reference ref;
    std::uint32_t line = 1;
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', start);
        const bool torn = end == std::string_view::npos;
        const std::string_view text
            = bytes.substr(start, torn ? bytes.size() - start : end + 1 - start);
        start += text.size();
        if (!torn)
            ++ref.lines;
        const ParsedLine parsed = parseRecordLine(text);
        if (torn || parsed.fault != LineFault::None) {
            ref.badLines.push_back({line, parsed.fault, torn, shownBytes(text)});
            continue;
        }
        if (!parsed.kind)
            ++ref.emptyRecords;
        const std::int64_t minute = parsed.kind ? stampMinute(parsed.stampedAt) : 0;
        const int kind = parsed.kind ? static_cast<int>(*parsed.kind) : -1;
        ref.stamps.push_back({Key{parsed.record.number, minute, kind}, line});
    }
    std::sort(ref.stamps.begin(), ref.stamps.end());
    return ref;
}

Key keyOf(const Stamp& s, const NumberTable& numbers)
{
    return {numbers.text(s.number), s.kind ? s.minute() : 0,
            s.kind ? static_cast<int>(*s.kind) : -1};
}

std::string describe(const BadLine& b)
{
    return "line " + n(b.line) + " fault " + n(static_cast<int>(b.fault))
        + (b.torn ? " torn " : " ") + b.shown;
}

void compareCopy(const RecordCopy& copy, const std::optional<std::string>& bytes,
                 const Reference& ref, const NumberTable& numbers)
{
    const std::string name = copy.path.filename().string();
    if (!bytes) {
        require(!copy.exists && copy.lines == 0 && copy.badLines.empty() && copy.stamps->empty()
                    && copy.emptyRecords == 0,
                "a missing copy reads as holding something", name);
        return;
    }
    require(copy.exists, "an existing copy reads as missing", name);
    require(copy.lines == static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n')),
            "a copy's line count is not its count of LF bytes",
            name + ": " + n(static_cast<std::int64_t>(copy.lines)));
    require(copy.lines == ref.lines, "line counts of the reader and the plain reading differ",
            name);
    require(copy.emptyRecords == ref.emptyRecords, "a copy's count of empty records is wrong",
            name + ": " + n(static_cast<std::int64_t>(copy.emptyRecords)) + " against "
                + n(static_cast<std::int64_t>(ref.emptyRecords)));

    for (std::size_t i = 0; i < copy.badLines.size(); ++i) {
        const BadLine& b = copy.badLines[i];
        require(b.line >= 1 && b.line <= copy.lines + 1,
                "a bad line's number lies outside the file", name + " " + describe(b));
        require(!b.torn || (i + 1 == copy.badLines.size() && b.line == copy.lines + 1),
                "a torn line that is not the file's last", name + " " + describe(b));
        require(i == 0 || copy.badLines[i - 1].line < b.line, "bad lines out of file order",
                name + " " + describe(b));
    }
    const auto sameBad = [](const BadLine& a, const BadLine& b) {
        return a.line == b.line && a.fault == b.fault && a.torn == b.torn && a.shown == b.shown;
    };
    if (!std::equal(copy.badLines.begin(), copy.badLines.end(), ref.badLines.begin(),
                    ref.badLines.end(), sameBad)) {
        std::string detail = name + "\nread:";
        for (const BadLine& b : copy.badLines)
            detail += "\n  " + describe(b);
        detail += "\nplainly:";
        for (const BadLine& b : ref.badLines)
            detail += "\n  " + describe(b);
        fail("the bad lines read differ from a plain reading", detail);
    }

    const std::vector<Stamp>& stamps = *copy.stamps;
    require(std::is_sorted(stamps.begin(), stamps.end(), byRecordThenLine),
            "a copy's stamps are not in byRecordThenLine order", name);
    std::vector<std::pair<Key, std::uint32_t>> got;
    got.reserve(stamps.size());
    for (const Stamp& s : stamps) {
        require(s.minuteOfDay < 1440, "a stamp's minute of the day is past 23:59", name);
        require(s.kind || (s.day == 0 && s.minuteOfDay == 0), "an empty record carries a time",
                name);
        got.push_back({keyOf(s, numbers), s.line});
    }
    std::sort(got.begin(), got.end());
    if (got != ref.stamps) {
        std::string detail = name + "\nread:";
        for (const auto& [key, line] : got)
            detail += "\n  " + n(line) + ": " + shown(key);
        detail += "\nplainly:";
        for (const auto& [key, line] : ref.stamps)
            detail += "\n  " + n(line) + ": " + shown(key);
        fail("the records read differ from a plain reading", detail);
    }
}

// Where each record stands in each copy, by the plain readings.
using Holdings = std::map<Key, std::array<std::vector<std::uint32_t>, 3>>;

Holdings holdingsOf(const std::array<Reference, 3>& refs)
{
    Holdings held;
    for (std::size_t c = 0; c < 3; ++c)
        for (const auto& [key, line] : refs[c].stamps)
            held[key][c].push_back(line);
    return held;
}

bool differ(const std::array<std::vector<std::uint32_t>, 3>& lines, const Plan& plan)
{
    std::optional<std::size_t> count;
    for (std::size_t c = 0; c < 3; ++c) {
        if (!plan.files[c])
            continue;
        if (count && *count != lines[c].size())
            return true;
        count = lines[c].size();
    }
    return false;
}

// Valid UTF-8 without control characters other than LF, C1 included: the
// report goes to a terminal.
void requirePrintable(std::string_view text, const char* what)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (b < 0x80) {
            length = 1;
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07u;
        } else {
            fail(what,
                 "not UTF-8 at byte " + n(static_cast<std::int64_t>(i)) + ":\n"
                     + std::string(text));
        }
        if (i + length > text.size())
            fail(what, "UTF-8 cut off at the end:\n" + std::string(text));
        for (std::size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                fail(what,
                     "not UTF-8 at byte " + n(static_cast<std::int64_t>(i + k)) + ":\n"
                         + std::string(text));
            c = (c << 6) | (t & 0x3Fu);
        }
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
            fail(what,
                 "control character U+" + n(static_cast<std::int64_t>(c)) + " at byte "
                     + n(static_cast<std::int64_t>(i)) + ":\n" + std::string(text));
        i += length;
    }
}

void checkFolder(const RecordFolder& folder, const Plan& plan, const std::array<Reference, 3>& refs,
                 const Holdings& held, const NumberTable& numbers)
{
    for (std::size_t c = 0; c < 3; ++c)
        compareCopy(folder.copies[c], plan.files[c], refs[c], numbers);
    require(folder.anyCopy()
                == std::any_of(plan.files.begin(), plan.files.end(),
                               [](const auto& f) { return f.has_value(); }),
            "anyCopy is wrong");

    const std::vector<CopyDifference> found = differences(folder);
    require(differenceCount(folder) == found.size(), "differenceCount is not differences().size()",
            n(static_cast<std::int64_t>(differenceCount(folder))) + " against "
                + n(static_cast<std::int64_t>(found.size())));
    std::size_t expected = 0;
    for (const auto& [key, lines] : held)
        if (differ(lines, plan))
            ++expected;
    require(found.size() == expected,
            "differences do not count the records the copies hold unequally",
            n(static_cast<std::int64_t>(found.size())) + " against "
                + n(static_cast<std::int64_t>(expected)));

    bool alike = true;
    const std::optional<std::string>* first = nullptr;
    for (const auto& file : plan.files) {
        if (!file)
            continue;
        if (first != nullptr && **first != *file)
            alike = false;
        first = &file;
    }
    require(!alike || found.empty(), "copies of the same bytes differ");

    std::pair<std::size_t, std::uint32_t> previous{0, 0};
    for (const CopyDifference& d : found) {
        const Key key = keyOf(d.record, numbers);
        const auto at = held.find(key);
        require(at != held.end() && differ(at->second, plan), "a difference the copies do not have",
                shown(key));
        for (std::size_t c = 0; c < 3; ++c)
            require(d.lines[c] == at->second[c],
                    "a difference's lines are not where the record stands",
                    shown(key) + " in copy " + n(static_cast<std::int64_t>(c)));
        std::size_t copy = 0;
        while (copy < 3 && d.lines[copy].empty())
            ++copy;
        require(copy < 3 && d.record.line == d.lines[copy].front(),
                "a difference's record is not its first line", shown(key));
        const std::pair<std::size_t, std::uint32_t> place{copy, d.record.line};
        require(place >= previous, "differences are not in the order of the files", shown(key));
        previous = place;
    }

    std::string report;
    const FolderCheck check = checkReport(folder, numbers, report);
    std::size_t missing = 0;
    std::size_t bad = 0;
    std::size_t torn = 0;
    std::size_t empty = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        if (!plan.files[c]) {
            ++missing;
            continue;
        }
        bad += refs[c].badLines.size();
        torn += static_cast<std::size_t>(std::count_if(refs[c].badLines.begin(),
                                                       refs[c].badLines.end(),
                                                       [](const BadLine& b) { return b.torn; }));
        empty += refs[c].emptyRecords;
    }
    require(check.missingCopies == missing && check.badLines == bad && check.tornLines == torn
                && check.differences == found.size() && check.emptyRecords == empty,
            "the check's counts are wrong", report);
    require(check.sound() == (missing == 0 && bad == 0 && found.empty()),
            "the check calls the folder sound when it is not, or the other way", report);
    requirePrintable(report, "the check's report is not safe to print");
    require(report.ends_with("\n") && report.find("  結果: ") != std::string::npos,
            "the check's report has no result line", report);
}

void checkEvents(const std::vector<Event>& events, const Holdings& held, const NumberTable& numbers)
{
    std::map<Key, std::size_t> counts;
    std::set<std::uint64_t> orders;
    for (const Event& e : events) {
        const Key key{numbers.text(e.number), e.minute, static_cast<int>(e.kind)};
        ++counts[key];
        require(orders.insert(e.order).second, "two events share a recording order", shown(key));
        const std::uint64_t copy = (e.order >> 32) & 3;
        const auto line = static_cast<std::uint32_t>(e.order);
        const auto at = held.find(key);
        require((e.order >> 34) == 0 && copy < 3 && at != held.end()
                    && std::find(at->second[copy].begin(), at->second[copy].end(), line)
                        != at->second[copy].end(),
                "an event that stands nowhere in its copy", shown(key));
    }
    for (const auto& [key, lines] : held) {
        if (std::get<2>(key) < 0)
            continue;
        std::size_t most = 0;
        for (const auto& l : lines)
            most = std::max(most, l.size());
        const auto at = counts.find(key);
        const std::size_t got = at == counts.end() ? 0 : at->second;
        require(got == most, "a record is not collected as often as the copy that holds it most",
                shown(key) + ": " + n(static_cast<std::int64_t>(got)) + " against "
                    + n(static_cast<std::int64_t>(most)));
    }
}

std::string describe(const TimesheetRow& r, const NumberTable& numbers)
{
    std::string s = shownBytes(numbers.text(r.number)) + " at " + n(r.at) + " order "
        + n(static_cast<std::int64_t>(r.order));
    if (r.clockIn)
        s += " in " + n(*r.clockIn);
    if (r.clockOut)
        s += " out " + n(*r.clockOut);
    if (r.worked)
        s += " worked " + n(*r.worked);
    s += " breaks " + n(r.breaks) + "/" + n(r.breakMinutes) + " night " + n(r.lateNight)
        + " first day " + n(r.workedOnFirstDay) + " holiday " + n(r.holiday) + " overtime "
        + n(r.overtime) + " over 60 " + n(r.overtimeOver60) + " flags " + n(r.flags);
    return s;
}

std::int64_t weekOf(std::int64_t day, int weekStart)
{
    return day - (weekdayOf(day) - weekStart + weekdayCount) % weekdayCount;
}

void checkRow(const TimesheetRow& r, const Timesheet& sheet)
{
    const std::string what = describe(r, sheet.numbers);
    require(r.number < sheet.numbers.size(), "a row's number is not in the table", what);
    require(sheet.range.contains(r.date()), "a row lies outside the range", what);
    require(r.breaks >= 0 && r.breakMinutes >= 0, "a negative break", what);
    if (!r.clockIn) {
        require(r.lone.has_value() && (r.flags & NoClockIn) != 0 && !r.worked,
                "a row with neither 出勤 nor a lone stamp", what);
        require(r.clockOut.has_value() == (*r.lone == StampKind::ClockOut)
                    && (!r.clockOut || *r.clockOut == r.at),
                "a lone stamp's 退勤 is not its own", what);
    } else {
        require(!r.lone && *r.clockIn == r.at && (r.flags & NoClockIn) == 0,
                "a shift does not stand at its 出勤", what);
        require(r.worked.has_value() == r.clockOut.has_value()
                    && r.worked.has_value() != ((r.flags & NoClockOut) != 0),
                "a shift is closed without its 退勤, or flagged 退勤なし with one", what);
    }
    if (!r.worked) {
        require(r.lateNight == 0 && r.holiday == 0 && r.overtime == 0 && r.overtimeOver60 == 0
                    && r.workedOnFirstDay == 0 && (r.flags & ShortBreak) == 0,
                "figures on a row that is no closed shift", what);
        return;
    }
    const std::int64_t span = *r.clockOut - *r.clockIn;
    const std::int64_t worked = *r.worked;
    require(span >= 0 && span <= longestShiftMinutes, "a closed shift longer than 24 h or negative",
            what);
    require(r.breakMinutes <= span && worked == span - r.breakMinutes,
            "worked time is not the shift less its breaks", what);
    require(worked >= 0 && worked <= 24 * 60, "worked time outside 0 to 24 h", what);
    require(r.lateNight >= 0 && r.lateNight <= worked, "深夜 outside 0 to the worked time", what);
    require(r.workedOnFirstDay >= 0 && r.workedOnFirstDay <= worked,
            "work on the first day outside 0 to the worked time", what);
    require(r.holiday >= 0 && r.holiday <= worked, "休日 outside 0 to the worked time", what);
    require(sheet.settings.legalHoliday || r.holiday == 0, "休日 without a legal day off", what);
    require(r.overtime >= 0 && r.overtime + r.holiday <= worked,
            "時間外 outside 0 to the worked time that is not 休日", what);
    require(r.overtimeOver60 >= 0 && r.overtimeOver60 <= r.overtime, "60時間超 outside 0 to 時間外",
            what);
}

// Per number, no day and no week keeps more than the law's hours outside
// 時間外 and 休日; with every row present (no range), 時間外 is exactly the
// excess over 8 h a day and then over the weekly hours, and 60時間超 the
// month's 時間外 past 60 h.
void checkLimits(const Timesheet& sheet)
{
    const FigureSettings& s = sheet.settings;
    using Group = std::pair<std::uint32_t, std::int64_t>;
    std::map<Group, std::int64_t> dayRegular; // worked - 休日, per date
    std::map<Group, std::int64_t> dayKept; // of it, not 時間外
    std::map<Group, std::int64_t> weekOvertime;
    std::map<Group, std::int64_t> monthOvertime;
    std::map<Group, std::int64_t> monthOver60;
    for (const TimesheetRow& r : sheet.rows) {
        if (!r.worked)
            continue;
        const Group day{r.number, r.date()};
        const Group week{r.number, weekOf(r.date(), s.weekStart)};
        const LocalDateTime t = stampTime(r.at);
        const Group month{r.number, std::int64_t{t.year} * 12 + t.month};
        dayRegular[day] += *r.worked - r.holiday;
        dayKept[day] += *r.worked - r.holiday - r.overtime;
        weekOvertime[week] += r.overtime;
        monthOvertime[month] += r.overtime;
        monthOver60[month] += r.overtimeOver60;
    }
    std::map<Group, std::int64_t> weekKept;
    std::map<Group, std::int64_t> weekCapped; // per day at most 8 h
    std::map<Group, std::int64_t> weekDaily; // per day what is past 8 h
    for (const auto& [day, kept] : dayKept) {
        require(kept <= std::int64_t{dailyHours} * 60, "a day keeps more than 8 h outside 時間外",
                shownBytes(sheet.numbers.text(day.first)) + " " + dateText(day.second));
        const Group week{day.first, weekOf(day.second, s.weekStart)};
        weekKept[week] += kept;
        const std::int64_t regular = dayRegular[day];
        weekCapped[week] += std::min<std::int64_t>(regular, dailyHours * 60);
        weekDaily[week] += std::max<std::int64_t>(0, regular - dailyHours * 60);
    }
    for (const auto& [week, kept] : weekKept)
        require(kept <= std::int64_t{s.weeklyHours} * 60,
                "a week keeps more than the weekly hours outside 時間外",
                shownBytes(sheet.numbers.text(week.first)) + " week of " + dateText(week.second));
    if (sheet.range.from || sheet.range.to)
        return;
    for (const auto& [week, overtime] : weekOvertime) {
        const std::int64_t expected = weekDaily[week]
            + std::max<std::int64_t>(0, weekCapped[week] - std::int64_t{s.weeklyHours} * 60);
        require(overtime == expected, "a week's 時間外 is not its daily and weekly excess",
                shownBytes(sheet.numbers.text(week.first)) + " week of " + dateText(week.second)
                    + ": " + n(overtime) + " against " + n(expected));
    }
    for (const auto& [month, overtime] : monthOvertime) {
        const std::int64_t expected
            = std::max<std::int64_t>(0, overtime - std::int64_t{overtimeOver60Hours} * 60);
        require(monthOver60[month] == expected, "a month's 60時間超 is not its 時間外 past 60 h",
                shownBytes(sheet.numbers.text(month.first)) + ": " + n(monthOver60[month])
                    + " against " + n(expected));
    }
}

void checkRows(const Timesheet& sheet)
{
    const std::vector<TimesheetRow>& rows = sheet.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        checkRow(rows[i], sheet);
        if (i == 0)
            continue;
        const TimesheetRow& a = rows[i - 1];
        const TimesheetRow& b = rows[i];
        const std::string& x = sheet.numbers.text(a.number);
        const std::string& y = sheet.numbers.text(b.number);
        const int c = compareNumbers(x, y);
        require(compareNumbers(y, x) == -c, "compareNumbers is not antisymmetric",
                shownBytes(x) + " / " + shownBytes(y));
        require(c < 0
                    || (c == 0 && a.number == b.number
                        && std::pair(a.at, a.order) <= std::pair(b.at, b.order)),
                "rows are not in sortRows order",
                describe(a, sheet.numbers) + "\n" + describe(b, sheet.numbers));
    }
    const std::vector<std::uint32_t> numbers = numbersWithRows(rows);
    require(std::set<std::uint32_t>(numbers.begin(), numbers.end()).size() == numbers.size(),
            "a number's rows do not stand together");
    checkLimits(sheet);

    // The month totals add up the rows.
    std::map<std::tuple<std::uint32_t, int, int>, MonthTotal> sums;
    std::map<std::tuple<std::uint32_t, int, int>, std::set<std::int64_t>> shiftDates;
    for (const TimesheetRow& r : rows) {
        const LocalDateTime t = stampTime(r.at);
        MonthTotal& sum = sums[{r.number, t.year, t.month}];
        if (r.clockIn)
            shiftDates[{r.number, t.year, t.month}].insert(r.date());
        if (r.worked) {
            sum.worked += *r.worked;
            sum.overtime += r.overtime;
            sum.overtimeOver60 += r.overtimeOver60;
            sum.holiday += r.holiday;
            sum.lateNight += r.lateNight;
        }
        if (r.flags != 0)
            ++sum.flaggedRows;
    }
    require(sheet.totals.size() == sums.size(), "not one month total per number and month",
            n(static_cast<std::int64_t>(sheet.totals.size())) + " against "
                + n(static_cast<std::int64_t>(sums.size())));
    for (const MonthTotal& total : sheet.totals) {
        const std::tuple<std::uint32_t, int, int> at{total.number, total.year, total.month};
        const auto found = sums.find(at);
        require(found != sums.end(), "a month total without rows");
        const MonthTotal& sum = found->second;
        require(total.worked == sum.worked && total.overtime == sum.overtime
                    && total.overtimeOver60 == sum.overtimeOver60 && total.holiday == sum.holiday
                    && total.lateNight == sum.lateNight && total.flaggedRows == sum.flaggedRows
                    && total.daysWorked == static_cast<int>(shiftDates[at].size()),
                "a month total is not the sum of its rows",
                shownBytes(sheet.numbers.text(total.number)) + " " + n(total.year) + "/"
                    + n(total.month));
    }

    // Dates and times written as text read back as themselves.
    for (const TimesheetRow& r : rows) {
        const std::optional<LocalDateTime> t
            = parseStampTime(dateText(r.date()) + " " + timeText(r.at));
        require(t && stampMinute(*t) == r.at, "a row's date and time do not read back",
                dateText(r.date()) + " " + timeText(r.at) + " for minute " + n(r.at));
    }
}

// The fields of CSV text: quoted where needed, "" for a quotation mark,
// CR LF after each line.
std::vector<std::vector<std::string>> parseCsv(std::string_view csv)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    std::size_t i = 0;
    while (i < csv.size()) {
        if (csv[i] == '"') {
            for (++i;; ++i) {
                require(i < csv.size(), "a quoted CSV field is not closed", std::string(csv));
                if (csv[i] == '"') {
                    if (i + 1 < csv.size() && csv[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += csv[i];
            }
        }
        while (i < csv.size() && csv[i] != ',' && csv[i] != '\r') {
            require(csv[i] != '"' && csv[i] != '\n',
                    "a quotation mark or LF in an unquoted CSV field", std::string(csv));
            field += csv[i++];
        }
        require(i < csv.size(), "the CSV does not end in CR LF", std::string(csv));
        fields.push_back(std::move(field));
        field.clear();
        if (csv[i] == ',') {
            ++i;
            continue;
        }
        require(csv.substr(i, 2) == "\r\n", "a CR without LF in the CSV", std::string(csv));
        i += 2;
        lines.push_back(std::move(fields));
        fields.clear();
    }
    return lines;
}

void checkCsv(const Timesheet& sheet)
{
    const std::string utf8 = timesheetCsv(sheet.rows, sheet.numbers, CsvEncoding::Utf8);
    require(utf8.starts_with("\xEF\xBB\xBF"), "the UTF-8 CSV has no byte order mark");
    const std::string_view text = std::string_view(utf8).substr(3);
    const std::vector<std::vector<std::string>> lines = parseCsv(text);
    require(lines.size() == sheet.rows.size() + 1, "the CSV is not a header and one line per row",
            n(static_cast<std::int64_t>(lines.size())) + " lines for "
                + n(static_cast<std::int64_t>(sheet.rows.size())) + " rows");
    for (std::size_t l = 0; l < lines.size(); ++l)
        require(lines[l].size() == detailHeaders.size(), "a CSV line without 11 fields",
                "line " + n(static_cast<std::int64_t>(l + 1)));
    for (std::size_t c = 0; c < detailHeaders.size(); ++c)
        require(lines[0][c] == detailHeaders[c], "the CSV's header is wrong");
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const std::array<std::string, 11> texts = detailTexts(sheet.rows[r], sheet.numbers);
        const std::vector<std::string>& fields = lines[r + 1];
        const std::string& number = texts[0];
        const bool formula
            = !number.empty() && std::string_view("=+-@").find(number[0]) != std::string_view::npos;
        require(fields[0] == (formula ? "'" + number : number),
                "a CSV number is not the number, defused where a spreadsheet would run it",
                shownBytes(fields[0]) + " for " + shownBytes(number));
        for (std::size_t c = 1; c < texts.size(); ++c)
            require(fields[c] == texts[c], "a CSV field is not the row's text",
                    "line " + n(static_cast<std::int64_t>(r + 2)) + " field "
                        + n(static_cast<std::int64_t>(c + 1)) + ": " + fields[c] + " against "
                        + texts[c]);
    }

    const std::string sjis = timesheetCsv(sheet.rows, sheet.numbers, CsvEncoding::Cp932);
    const std::optional<std::string> decoded = cp932::decode(sjis);
    require(decoded.has_value(), "the code page 932 CSV is not code page 932");
    require(*decoded == text, "the code page 932 CSV does not say what the UTF-8 one says",
            shownBytes(*decoded, 2000) + "\nagainst\n" + shownBytes(text, 2000));
}

std::size_t characters(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string asciiFolded(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void checkSheetNames(const Timesheet& sheet)
{
    std::vector<std::string> texts;
    for (const std::uint32_t number : numbersWithRows(sheet.rows))
        texts.push_back(sheet.numbers.text(number));
    const std::vector<std::string> names = bookSheetNames(texts);
    require(names.size() == texts.size(), "not one sheet name per number");
    std::set<std::string> taken{"明細", "集計", "history"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string what = shownBytes(name) + " for " + shownBytes(texts[i]);
        require(!name.empty() && characters(name) <= 31, "a sheet name empty or over 31 characters",
                what);
        require(name.find_first_of("[]:*?/\\") == std::string::npos,
                "a sheet name holds a character a sheet name cannot", what);
        require(name.front() != '\'' && name.back() != '\'',
                "a sheet name starts or ends with an apostrophe", what);
        require(taken.insert(asciiFolded(name)).second, "two sheets share a name", what);
    }
}

void checkBooks(const Timesheet& sheet)
{
    const DateRange& days = *sheet.days;
    for (const std::uint32_t number : numbersWithRows(sheet.rows)) {
        const std::vector<BookLine> lines = attendanceBook(sheet.rows, number, days);
        const std::string who = shownBytes(sheet.numbers.text(number));
        require(!lines.empty() && lines.front().day == *days.from && lines.back().day == *days.to,
                "an attendance book does not run from the period's first day to its last", who);
        std::vector<const TimesheetRow*> shown;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const BookLine& line = lines[i];
            if (i > 0) {
                const std::int64_t step = line.day - lines[i - 1].day;
                require(step == 0 || step == 1, "an attendance book skips or repeats a day",
                        who + " " + dateText(line.day));
                require(step == 1 || (line.row != nullptr && lines[i - 1].row != nullptr),
                        "an attendance book shows a day twice with an empty line",
                        who + " " + dateText(line.day));
            }
            if (line.row != nullptr) {
                require(line.row->number == number && line.row->date() == line.day,
                        "an attendance book line shows another number's or day's row",
                        who + " " + dateText(line.day));
                shown.push_back(line.row);
            }
            const std::array<std::string, 11> texts = bookTexts(line);
            require(texts[0] == dateText(line.day) && texts[1] == weekdayName(weekdayOf(line.day)),
                    "an attendance book line's date or weekday is wrong", who + " " + texts[0]);
            if (line.row != nullptr) {
                const std::array<std::string, 11> detail = detailTexts(*line.row, sheet.numbers);
                require(std::equal(texts.begin() + 2, texts.end(), detail.begin() + 2),
                        "an attendance book line's texts are not its row's", who + " " + texts[0]);
            } else {
                require(std::all_of(texts.begin() + 2, texts.end(),
                                    [](const std::string& t) { return t.empty(); }),
                        "an empty attendance book line shows something", who + " " + texts[0]);
            }
        }
        std::vector<const TimesheetRow*> own;
        for (const TimesheetRow& r : sheet.rows)
            if (r.number == number)
                own.push_back(&r);
        require(shown == own, "an attendance book's rows are not exactly its number's rows", who);
    }
}

void checkWorkbook(const Timesheet& sheet)
{
    const bool tooManyRows = sheet.rows.size() >= sheetRows;
    const bool tooLong = sheet.days && *sheet.days->to - *sheet.days->from + 1 >= longestBookDays;
    const std::filesystem::path file = scratch / "timesheet.xlsx";
    try {
        writeTimesheetXlsx(file, sheet);
    } catch (const SheetError& e) {
        if (!tooManyRows && !tooLong)
            fail("writing the workbook failed", e.what());
        return;
    } catch (const std::exception& e) {
        fail("writing the workbook threw something other than SheetError", e.what());
    }
    require(!tooManyRows && !tooLong, "a workbook too large for its sheets was written");
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    require(in && std::string_view(magic, 4) == "PK\x03\x04",
            "the workbook written is no zip file");
}

bool bookable(const Timesheet& sheet)
{
    return !sheet.days || *sheet.days->to - *sheet.days->from + 1 <= bookDaysTried;
}

void checkTimesheet(const Timesheet& sheet)
{
    checkRows(sheet);
    checkCsv(sheet);
    checkSheetNames(sheet);
    const bool tooLong = sheet.days && *sheet.days->to - *sheet.days->from + 1 >= longestBookDays;
    if (bookable(sheet)) {
        if (sheet.days)
            checkBooks(sheet);
        checkWorkbook(sheet);
    } else if (tooLong) {
        checkWorkbook(sheet);
    }
}

// The same ids for the same texts, in a table of its own.
NumberTable ownNumbers(const NumberTable& numbers)
{
    NumberTable own;
    for (std::uint32_t id = 0; id < numbers.size(); ++id)
        own.add(numbers.text(id));
    return own;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string pattern = (base / "stampora-records-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp failed", pattern);
    scratch = pattern;
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Plan plan = planOf(data, size);
    std::array<Reference, 3> refs;
    for (std::size_t c = 0; c < 3; ++c) {
        const std::filesystem::path file = scratch / recordFileNames[c];
        if (plan.files[c]) {
            writeFile(file, *plan.files[c]);
            refs[c] = readPlainly(*plan.files[c]);
        } else {
            ::unlink(file.c_str());
        }
    }
    const Holdings held = holdingsOf(refs);

    NumberTable numbers;
    RecordFolder folder;
    try {
        folder = readFolder(scratch, numbers);
    } catch (const std::exception& e) {
        fail("reading the scratch folder failed", e.what());
    }
    checkFolder(folder, plan, refs, held, numbers);

    std::vector<Event> events;
    collectEvents(folder, 0, events);
    checkEvents(events, held, numbers);

    // The range is set around the records, wherever in time they lie.
    std::int64_t earliest = 20148; // 2025-03-01
    if (!events.empty())
        earliest = dayOf(
            std::min_element(events.begin(), events.end(), [](const Event& a, const Event& b) {
                return a.minute < b.minute;
            })->minute);
    const std::int64_t from = earliest + plan.fromOffset;
    DateRange range;
    if (plan.hasFrom)
        range.from = from;
    if (plan.hasTo)
        range.to = from + plan.length;

    // Taken as a copy, as a window takes it from its worker, once the
    // original is gone.
    const Timesheet sheet = [&] {
        const Timesheet built = buildTimesheet(events, ownNumbers(numbers), range, plan.settings);
        return Timesheet(built);
    }();
    require(sheet.range.from == range.from && sheet.range.to == range.to
                && sheet.settings == plan.settings,
            "the timesheet does not keep its range and settings");
    const std::optional<DateRange> days = coveredDays(range, sheet.rows);
    require(sheet.days.has_value() == days.has_value()
                && (!days || (sheet.days->from == days->from && sheet.days->to == days->to)),
            "the timesheet's days are not coveredDays");
    if (range.from && range.to)
        require(sheet.days && sheet.days->from == range.from && sheet.days->to == range.to,
                "a closed range is not the days covered");
    checkTimesheet(sheet);

    // Records far apart make a period too long for attendance books: try
    // them on a period the input chooses within it too.
    if (!bookable(sheet)) {
        const DateRange narrow{from, from + plan.length};
        checkTimesheet(buildTimesheet(std::move(events), numbers, narrow, plan.settings));
    }
    return 0;
}
