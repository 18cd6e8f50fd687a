#include "records/backup_comparison.h"
#include "records/record_copies.h"
#include "records/shown_texts.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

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
    // A copy as what it says: its counts, its bad lines, and its stamps in
    // an order that does not depend on how numbers were numbered.
    struct Reading {
        std::string counts;
        std::vector<std::tuple<std::string, std::int64_t, int, std::uint32_t>> stamps;
        std::vector<std::tuple<std::uint32_t, LineFault, bool, std::string>> badLines;
        bool operator==(const Reading&) const = default;
    };
    const auto reading = [](const RecordCopy& copy, const NumberTable& numbers) {
        Reading r;
        r.counts = std::to_string(copy.exists) + " lines " + std::to_string(copy.lines)
            + " empty " + std::to_string(copy.emptyRecords);
        for (const Stamp& s : *copy.stamps)
            r.stamps.emplace_back(numbers.text(s.number), s.minute(),
                                  s.kind ? static_cast<int>(*s.kind) : -1, s.line);
        std::sort(r.stamps.begin(), r.stamps.end());
        for (const BadLine& bad : copy.badLines)
            r.badLines.emplace_back(bad.line, bad.fault, bad.torn, bad.shown);
        return r;
    };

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

} // namespace
} // namespace stampora::records
