#include "records/reading/backup_comparison.h"
#include "records/reading/record_copies.h"
#include "records/reading/shown_texts.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

// A copy as what it says: its counts, its bad lines, and its stamps in an
// order that does not depend on how numbers were numbered.
struct Reading {
    std::string counts;
    std::vector<std::tuple<std::string, std::int64_t, int, std::uint32_t>> stamps;
    std::vector<std::tuple<std::uint32_t, LineFault, bool, std::string>> badLines;
    bool operator==(const Reading&) const = default;
};

Reading reading(const RecordCopy& copy, const NumberTable& numbers)
{
    Reading r;
    r.counts = std::to_string(copy.exists) + " lines " + std::to_string(copy.lines) + " empty "
        + std::to_string(copy.emptyRecords) + " unlisted " + std::to_string(copy.moreBadLines.count)
        + " from " + std::to_string(copy.moreBadLines.first) + " to "
        + std::to_string(copy.moreBadLines.last);
    for (const Stamp& s : *copy.stamps)
        r.stamps.emplace_back(numbers.text(s.number), s.minute(),
                              s.kind ? static_cast<int>(*s.kind) : -1, s.line);
    std::sort(r.stamps.begin(), r.stamps.end());
    for (const BadLine& bad : copy.badLines)
        r.badLines.emplace_back(bad.line, bad.fault, bad.torn, bad.shown);
    return r;
}

// A backup is read partly from what was read of .dat: the lines they share
// at the start and at the end. Whatever the edits, each copy must read
// exactly as it reads on its own.
TEST(ReadBackups, SameAsEachCopyReadAlone)
{
    std::mt19937 random(11);
    const std::vector<std::string> pool{
        line("305", "2003/02/15 08:59", "出勤"), line("305", "2003/02/15 17:00", "退勤"),
        line("9", "2003/02/15 08:59", "出勤"),   line("", "", ""),
        "\"305\",\"2003/02/15 12:00\",\"\"\r\n", // half empty
        line("12", "2003/02/16 08:00", "外出"),  line("12", "2003/02/16 09:00", "復帰")};
    const auto pick = [&] { return pool[random() % pool.size()]; };
    testing::TempDir dir;
    const std::filesystem::path single = dir / "alone";
    std::filesystem::create_directory(single);
    for (int round = 0; round < 300; ++round) {
        // Now and then the copies first share about a mebibyte, so that
        // they differ only past the first block that reading compares: long
        // lines (a number may be as long as it likes), then short ones up to
        // a length near the block's end.
        std::string common;
        if (round % 20 == 0) {
            const std::size_t length = (std::size_t{1} << 20) - random() % 200;
            while (common.size() + 2000 < length)
                common += "\"" + std::string(500 + random() % 500, '7') + "\",\"\",\"\"\r\n";
            while (common.size() < length)
                common += pick();
        }
        std::vector<std::string> dat;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            dat.push_back(pick());
        std::array<std::string, 3> copies;
        copies[0] = common + testing::joined(dat);
        for (std::size_t c = 1; c < 3; ++c) {
            std::vector<std::string> lines = dat;
            for (int edits = static_cast<int>(random() % 3); edits > 0; --edits) {
                const std::size_t where = random() % (lines.size() + 1);
                switch (random() % 4) {
                case 0: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(where), pick()); break;
                case 1:
                    if (where < lines.size())
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(where));
                    break;
                case 2:
                    if (where < lines.size())
                        lines[where] = pick();
                    break;
                default: lines.push_back(pick().substr(0, random() % 20)); break; // torn
                }
            }
            copies[c] = common + testing::joined(lines);
        }
        if (random() % 4 == 0)
            copies[0] += pick().substr(0, 7);

        testing::writeCopies(dir.path(), {copies[0], copies[1], copies[2]});
        NumberTable numbers;
        const RecordFolder together = readFolder(dir.path(), numbers);
        for (std::size_t c = 0; c < 3; ++c) {
            writeBytes(single / "stampora.dat", copies[c]);
            NumberTable own;
            const RecordFolder readAlone = readFolder(single, own);
            // Checking the copies and pairing walk the stamps in this order.
            ASSERT_TRUE(std::is_sorted(together.copies[c].stamps->begin(),
                                       together.copies[c].stamps->end(), byRecordThenLine))
                << "copy " << c << " of round " << round;
            const Reading mine = reading(together.copies[c], numbers);
            const Reading alone = reading(readAlone.copies[0], own);
            EXPECT_EQ(mine.counts, alone.counts);
            EXPECT_EQ(mine.badLines, alone.badLines);
            ASSERT_TRUE(mine == alone)
                << "copy " << c << " of round " << round << "\n.dat:\n"
                << shownBytes(copies[0].substr(common.size()), 9999) << "\nthis copy:\n"
                << shownBytes(copies[c].substr(common.size()), 9999);
        }
    }
}

// Past the bad lines a copy lists, .dat only counts the rest: a backup
// sharing them finds them again, and lists or counts them as it would alone.
TEST(ReadBackups, CountsBadLinesPastThoseListedAsAlone)
{
    const std::string good = line("305", "2003/02/15 08:59", "出勤");
    std::string bad;
    for (std::size_t n = 0; n < listedBadLines + 500; ++n)
        bad += n % 3 == 0 ? std::string("\r\n") : line("9", "2003/02/15 08:59", "出勤") + "x\r\n";
    const std::string dat = good + bad + good + bad;
    const std::vector<std::array<std::string, 3>> cases{
        {dat, good + dat, dat + "\"7"},                     // a line more before; torn end
        {dat, dat.substr(0, dat.size() / 2) + "\r\n" + dat.substr(dat.size() / 2), bad},
        {dat + "\"9\",", good + good + bad + good, dat.substr(good.size())},
        {bad.substr(0, 40) + good, bad + bad, good},         // fewer bad lines in .dat
    };
    testing::TempDir dir;
    const std::filesystem::path single = dir / "alone";
    std::filesystem::create_directory(single);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::array<std::string, 3>& copies = cases[k];
        testing::writeCopies(dir.path(), {copies[0], copies[1], copies[2]});
        NumberTable numbers;
        const RecordFolder together = readFolder(dir.path(), numbers);
        for (std::size_t c = 0; c < 3; ++c) {
            writeBytes(single / "stampora.dat", copies[c]);
            NumberTable own;
            const RecordFolder readAlone = readFolder(single, own);
            EXPECT_LE(together.copies[c].badLines.size(), listedBadLines + 1);
            EXPECT_TRUE(reading(together.copies[c], numbers) == reading(readAlone.copies[0], own))
                << "case " << k << " copy " << c << ": "
                << reading(together.copies[c], numbers).counts << " / "
                << reading(readAlone.copies[0], own).counts;
        }
    }
}

// Distinct records, in time order as a clock writes them: record `n` of
// a day's stamps by 37 employees.
std::string record(int n)
{
    char at[32];
    std::snprintf(at, sizeof at, "2003/%02d/%02d %02d:%02d", 1 + n / 40000 % 12, 1 + n / 1440 % 28,
                  n / 60 % 24, n % 60);
    static const char* const words[] = {"出勤", "外出", "復帰", "退勤"};
    return line(std::to_string(n % 37), at, words[n % 4]);
}

// Records [from, to), those for which `drop` holds left out.
std::string records(int from, int to, bool (*drop)(int) = nullptr)
{
    std::string bytes;
    for (int n = from; n < to; ++n)
        if (drop == nullptr || !drop(n))
            bytes += record(n);
    return bytes;
}

std::string reversed(int from, int to)
{
    std::string bytes;
    for (int n = to - 1; n >= from; --n)
        bytes += record(n);
    return bytes;
}

// The record whose line holds the last byte of the first piece of a file
// that reading compares with .dat, 256 KiB.
int crossing()
{
    std::size_t size = 0;
    int n = 0;
    while (size + record(n).size() < (std::size_t{256} << 10))
        size += record(n++).size();
    return n;
}

// The copies are made when the test runs, not when the cases are
// registered: every run of the test program registers them all.
struct Copies {
    std::string dat;
    std::string bak;
    std::string bak1;
};

struct ShapeCase {
    std::string name;
    std::function<Copies()> make;
};

void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

// Each shape of difference that finding the shared lines could get wrong:
// at either end, a copy ending early or going on, lines held more than
// once, bad and torn lines, many differences, long runs and copies that
// hardly agree. Every copy must read as it reads alone.
TEST_P(Shapes, EachCopyReadsAsItReadsAlone)
{
    const Copies shape = GetParam().make();
    testing::TempDir dir;
    testing::writeCopies(dir.path(), {shape.dat, shape.bak, shape.bak1});
    NumberTable numbers;
    const RecordFolder together = readFolder(dir.path(), numbers);
    const std::filesystem::path single = dir / "alone";
    std::filesystem::create_directory(single);
    const std::array<const std::string*, 3> copies{&shape.dat, &shape.bak, &shape.bak1};
    for (std::size_t c = 0; c < 3; ++c) {
        writeBytes(single / "stampora.dat", *copies[c]);
        NumberTable own;
        const RecordFolder readAlone = readFolder(single, own);
        EXPECT_TRUE(std::is_sorted(together.copies[c].stamps->begin(),
                                   together.copies[c].stamps->end(), byRecordThenLine))
            << "copy " << c;
        const Reading mine = reading(together.copies[c], numbers);
        const Reading alone = reading(readAlone.copies[0], own);
        EXPECT_EQ(mine.counts, alone.counts) << "copy " << c;
        EXPECT_EQ(mine.badLines, alone.badLines) << "copy " << c;
        EXPECT_TRUE(mine.stamps == alone.stamps) << "copy " << c;
    }
}

const std::string bad = "\"3\x81\",\"\",\"\"\r\n";
const std::string garbage = "garbage\r\n";

INSTANTIATE_TEST_SUITE_P(
    Backups, Shapes,
    ::testing::Values(
        ShapeCase{"first_and_last_lines", [] { return Copies{records(0, 40), records(1, 40),
                  records(0, 39) + record(900)}; }},
        ShapeCase{"backups_end_early", [] { return Copies{records(0, 40), records(0, 25),
                  records(0, 25) + record(25).substr(0, 12)}; }},
        ShapeCase{"backups_go_on", [] { return Copies{records(0, 40), records(0, 45),
                  records(0, 40) + record(40).substr(0, 9)}; }},
        ShapeCase{"dat_torn", [] { return Copies{records(0, 40) + record(40).substr(0, 9),
                  records(0, 10) + records(11, 40) + record(40).substr(0, 9),
                  records(0, 40) + record(40) + record(41)}; }},
        ShapeCase{"lines_held_more_than_once", [] { return Copies{
                  records(0, 5) + record(5) + record(5) + record(5) + records(6, 20),
                  records(0, 6) + records(6, 20) + record(19),
                  record(0) + record(0) + records(0, 5) + record(5) + record(5) + record(5)
                      + record(5) + records(6, 20)}; }},
        ShapeCase{"bad_lines_shared_and_moved", [] { return Copies{
                  records(0, 10) + bad + records(10, 20) + garbage + records(20, 30) + "\r\n",
                  records(1, 10) + bad + records(11, 20) + garbage + records(20, 30) + "\r\n",
                  records(0, 10) + bad + records(10, 15) + bad + records(15, 20) + records(20, 30)}; }},
        ShapeCase{"line_ends_differ", [] { return Copies{records(0, 20),
                  records(0, 7) + record(7).substr(0, record(7).size() - 2) + "\n" + records(8, 20),
                  records(0, 19) + record(19).substr(0, record(19).size() - 2) + "\n"}; }},
        ShapeCase{"empty_backups", [] { return Copies{records(0, 20), "", "\r\n"}; }},
        ShapeCase{"empty_dat", [] { return Copies{"", records(0, 20), records(3, 20)}; }},
        ShapeCase{"many_scattered", [] { return Copies{records(0, 5000),
                  records(0, 5000, [](int n) { return n % 37 == 5; }),
                  records(0, 5000, [](int n) { return n % 53 == 11 || n % 101 == 0; })}; }},
        ShapeCase{"turns_taken", [] { return Copies{records(0, 3000),
                  // Each pair of lines, from the sixth on, in the other order.
                  [] {
                      std::string bytes = records(0, 5);
                      for (int n = 5; n + 1 < 3000; n += 2)
                          bytes += record(n + 1) + record(n);
                      return bytes + record(2999);
                  }(),
                  records(0, 1000) + record(1001) + record(1000) + records(1002, 3000)}; }},
        ShapeCase{"long_runs", [] { return Copies{records(0, 4000),
                  records(0, 500) + records(10000, 10040) + records(500, 2000) + records(2030, 4000),
                  records(0, 1200) + records(1400, 3000) + records(20000, 23000) + records(3000, 4000)}; }},
        ShapeCase{"hardly_agree", [] { return Copies{records(0, 4000), reversed(0, 4000),
                  records(50000, 52000) + records(0, 10) + records(60000, 62000)}; }},
        // Past the first piece that reading compares, and across it.
        ShapeCase{"across_the_first_piece", [] { return Copies{records(0, 12000),
                  records(0, crossing()) + records(crossing() + 1, 12000),
                  records(0, crossing()) + record(crossing()).substr(0, 30) + "X\r\n"
                      + records(crossing() + 1, 12000)}; }}),
    [](const ::testing::TestParamInfo<ShapeCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
