/*
 * Checks a folder of three record copies, as read by the library, against plain readings. The Plan
 * holds each copy's bytes, or nothing when the copy is missing. A Reference holds what a plain
 * reading of those bytes found, and Holdings gives, per record, the lines it stands on in each
 * copy. checkFolder compares each copy with its bytes and reference, then the differences between
 * copies, then the folder check's counts and report. It passes the difference count from the
 * second step to the third.
 */
#include "fuzz/oracles/copies.h"

#include "fuzz/oracles/printable.h"
#include "fuzz/require.h"
#include "records/check/check.h"
#include "records_cli/check_report.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Turns one bad line into text for failure messages: its line, fault number, torn mark and shown
// bytes.
std::string describe(const BadLine& b)
{
    return "line " + n(b.line) + " fault " + n(static_cast<int>(b.fault))
        + (b.torn ? " torn " : " ") + b.shown;
}

// Record (number, day, minute, kind; an empty record's kind first), then
// line: the order a copy's stamps are promised in.
bool recordThenLine(const Stamp& a, const Stamp& b)
{
    // An empty record has no kind and takes -1, so it sorts before any kind with the same number,
    // day and minute; the line breaks any remaining ties.
    const auto place = [](const Stamp& s) {
        return std::tuple(s.number, s.day, s.minuteOfDay, s.kind ? static_cast<int>(*s.kind) : -1,
                          s.line);
    };
    return place(a) < place(b);
}

void compareBadLines(const RecordCopy& copy, const Reference& ref, const std::string& name)
{
    for (std::size_t i = 0; i < copy.badLines.size(); ++i) {
        const BadLine& b = copy.badLines[i];
        // The upper bound is one past the LF count, which is the line a torn last line without LF
        // stands on.
        require(b.line >= 1 && b.line <= copy.lines + 1,
                "a bad line's number lies outside the file", name + " " + describe(b));
        // A torn line may only be the last entry, and it must stand on that extra line.
        require(!b.torn || (i + 1 == copy.badLines.size() && b.line == copy.lines + 1),
                "a torn line that is not the file's last", name + " " + describe(b));
        require(i == 0 || copy.badLines[i - 1].line < b.line, "bad lines out of file order",
                name + " " + describe(b));
    }
    const auto sameBad = [](const BadLine& a, const BadLine& b) {
        return a.line == b.line && a.fault == b.fault && a.torn == b.torn
            && a.numberTooLong == b.numberTooLong && a.shown == b.shown;
    };
    // Listed: the first listedBadLines and a torn last line; the rest
    // counted, with where the first and the last of them stand.
    std::vector<BadLine> listed;
    BadLineRun more;
    for (const BadLine& b : ref.badLines) {
        // A torn line is always listed, even past the listing limit; other lines past
        // listedBadLines are only counted.
        if (b.torn || listed.size() < listedBadLines) {
            listed.push_back(b);
        } else {
            more.first = more.count++ == 0 ? b.line : more.first;
            more.last = b.line;
        }
    }
    require(copy.moreBadLines.count == more.count && copy.moreBadLines.first == more.first
                && copy.moreBadLines.last == more.last,
            "the bad lines counted past those listed differ from a plain reading",
            name + ": " + n(static_cast<std::int64_t>(copy.moreBadLines.count)) + " " + n(copy.moreBadLines.first) + "-"
                + n(copy.moreBadLines.last) + ", plainly " + n(static_cast<std::int64_t>(more.count)) + " " + n(more.first)
                + "-" + n(more.last));
    // std::equal given both ends also fails when the lengths differ; on failure, both lists go
    // into the message.
    if (!std::equal(copy.badLines.begin(), copy.badLines.end(), listed.begin(), listed.end(),
                    sameBad)) {
        std::string detail = name + "\nread:";
        for (const BadLine& b : copy.badLines)
            detail += "\n  " + describe(b);
        detail += "\nplainly:";
        for (const BadLine& b : ref.badLines)
            detail += "\n  " + describe(b);
        fail("the bad lines read differ from a plain reading", detail);
    }
}

void compareStamps(const RecordCopy& copy, const Reference& ref, const NumberTable& numbers,
                   const std::string& name)
{
    const std::vector<Stamp>& stamps = *copy.stamps;
    require(std::is_sorted(stamps.begin(), stamps.end(), recordThenLine),
            "a copy's stamps are not in byRecordThenLine order", name);
    // Stamps become (key, line) pairs, sorted, so the match depends only on which records stand on
    // which lines. The match holds only if ref.stamps is kept in that same sorted order.
    std::vector<std::pair<Key, std::uint32_t>> got;
    got.reserve(stamps.size());
    for (const Stamp& s : stamps) {
        require(s.minuteOfDay < 1440, "a stamp's minute of the day is past 23:59", name);
        // A stamp without a kind is an empty record and must carry day 0 and minute 0.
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

void compareCopy(const RecordCopy& copy, const std::optional<std::string>& bytes,
                 const Reference& ref, const NumberTable& numbers)
{
    const std::string name = copy.path.filename().string();
    if (!bytes) {
        // A copy the plan leaves missing must read as not existing and holding nothing.
        require(!copy.exists && copy.lines == 0 && copy.badLines.empty() && copy.stamps->empty()
                    && copy.emptyRecords == 0,
                "a missing copy reads as holding something", name);
        return;
    }
    require(copy.exists, "an existing copy reads as missing", name);
    // The line count is the LF count, so a trailing line without LF is not counted.
    require(copy.lines == static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n')),
            "a copy's line count is not its count of LF bytes",
            name + ": " + n(static_cast<std::int64_t>(copy.lines)));
    require(copy.lines == ref.lines, "line counts of the reader and the plain reading differ",
            name);
    require(copy.emptyRecords == ref.emptyRecords, "a copy's count of empty records is wrong",
            name + ": " + n(static_cast<std::int64_t>(copy.emptyRecords)) + " against "
                + n(static_cast<std::int64_t>(ref.emptyRecords)));
    compareBadLines(copy, ref, name);
    compareStamps(copy, ref, numbers, name);
}

// Whether the copies that exist hold the record a different number of times.
bool differ(const std::array<std::vector<std::uint32_t>, 3>& lines, const Plan& plan)
{
    // Only existing copies are compared. If copies 0 and 2 exist and hold the record on lines {4}
    // and {4, 9}, the counts 1 and 2 differ, and copy 1's empty list is ignored.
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

// True when every existing copy has the same bytes; zero or one existing copy counts as alike.
bool allAlike(const Plan& plan)
{
    const std::optional<std::string>* first = nullptr;
    for (const auto& file : plan.files) {
        if (!file)
            continue;
        if (first != nullptr && **first != *file)
            return false;
        first = &file;
    }
    return true;
}

std::vector<CopyDifference> checkDifferences(const RecordFolder& folder, const Plan& plan,
                                             const Holdings& held, const NumberTable& numbers)
{
    // differenceCount must agree with the size of this list.
    const std::vector<CopyDifference> found = differences(folder);
    require(differenceCount(folder) == found.size(), "differenceCount is not differences().size()",
            n(static_cast<std::int64_t>(differenceCount(folder))) + " against "
                + n(static_cast<std::int64_t>(found.size())));
    // Expected: one difference for each record that the existing copies hold a different number of
    // times.
    const std::size_t expected = static_cast<std::size_t>(std::count_if(
        held.begin(), held.end(), [&](const auto& h) { return differ(h.second, plan); }));
    require(found.size() == expected,
            "differences do not count the records the copies hold unequally",
            n(static_cast<std::int64_t>(found.size())) + " against "
                + n(static_cast<std::int64_t>(expected)));
    // Identical bytes in every present copy must give no differences at all.
    require(!allAlike(plan) || found.empty(), "copies of the same bytes differ");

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
        // Finds the first copy the record stands in; the record's line must be its first line
        // there.
        std::size_t copy = 0;
        while (copy < 3 && d.lines[copy].empty())
            ++copy;
        require(copy < 3 && d.record.line == d.lines[copy].front(),
                "a difference's record is not its first line", shown(key));
        const std::pair<std::size_t, std::uint32_t> place{copy, d.record.line};
        // Differences must come ordered by copy, then line, never going back.
        require(place >= previous, "differences are not in the order of the files", shown(key));
        previous = place;
    }
    return found;
}

// The check's counts are the plain readings', its report safe to print.
void checkTheCheck(const RecordFolder& folder, const Plan& plan,
                   const std::array<Reference, 3>& refs, std::size_t differing,
                   const NumberTable& numbers)
{
    std::string report;
    const FolderCheck check = checkReport(folder, numbers, report);
    // Missing counts absent copies. Bad lines, torn lines and empty records are summed over the
    // present copies' references, with torn lines counted among the bad ones.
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
                && check.differences == differing && check.emptyRecords == empty,
            "the check's counts are wrong", report);
    // Sound exactly when no copy is missing, no line is bad and no record differs; empty records
    // do not make a folder unsound.
    require(check.sound() == (missing == 0 && bad == 0 && differing == 0),
            "the check calls the folder sound when it is not, or the other way", report);
    requirePrintable(report, "the check's report is not safe to print");
    // The report must end in a newline and hold a result line marked by two spaces and 結果.
    require(report.ends_with("\n") && report.find("  結果: ") != std::string::npos,
            "the check's report has no result line", report);
}

} // namespace

void checkFolder(const RecordFolder& folder, const Plan& plan, const std::array<Reference, 3>& refs,
                 const Holdings& held, const NumberTable& numbers)
{
    for (std::size_t c = 0; c < 3; ++c)
        compareCopy(folder.copies[c], plan.files[c], refs[c], numbers);
    // anyCopy must be true exactly when the plan writes at least one copy.
    require(folder.anyCopy()
                == std::any_of(plan.files.begin(), plan.files.end(),
                               [](const auto& f) { return f.has_value(); }),
            "anyCopy is wrong");
    const std::vector<CopyDifference> found = checkDifferences(folder, plan, held, numbers);
    checkTheCheck(folder, plan, refs, found.size(), numbers);
}

} // namespace stampora::fuzz
