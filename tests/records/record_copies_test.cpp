#include "records/record_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

const std::string at = "2003/02/15 08:59";

class ReadFolder : public ::testing::Test {
protected:
    testing::TempDir dir;
    NumberTable numbers;

    RecordFolder read() { return readFolder(dir.path(), numbers); }
};

TEST_F(ReadFolder, SortsLinesIntoRecordsBadLinesAndATornTail)
{
    const std::string bytes = line("305", at, "出勤") + line("", "", "")
        + line("305", "2003/02/30 08:59", "出勤") // no such day
        + line("9", "2003/02/15 22:00", "退勤") + "\"305\",\"2003/02/15 17";
    writeBytes(dir / "stampora.dat", bytes);

    const RecordFolder folder = read();
    const RecordCopy& dat = folder.copies[0];
    ASSERT_TRUE(dat.exists);
    EXPECT_FALSE(folder.copies[1].exists);
    EXPECT_FALSE(folder.copies[2].exists);
    EXPECT_EQ(dat.lines, 4u);
    EXPECT_EQ(dat.emptyRecords, 1u);
    ASSERT_EQ(dat.stamps->size(), 3u);
    ASSERT_EQ(dat.badLines.size(), 2u);
    EXPECT_EQ(dat.badLines[0].line, 3u);
    EXPECT_EQ(dat.badLines[0].fault, LineFault::BadStampTime);
    EXPECT_FALSE(dat.badLines[0].torn);
    EXPECT_EQ(dat.badLines[1].line, 5u);
    EXPECT_TRUE(dat.badLines[1].torn);
    EXPECT_EQ(dat.badLines[1].shown, "\"305\",\"2003/02/15 17");

    // The stamps carry what the lines say and where they stand.
    std::vector<std::string> seen;
    for (const Stamp& s : *dat.stamps)
        seen.push_back(shownRecord(s, numbers) + " @" + std::to_string(s.line));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"\"\",\"\",\"\" @2",
                                              "\"305\",\"2003/02/15 08:59\",\"出勤\" @1",
                                              "\"9\",\"2003/02/15 22:00\",\"退勤\" @4"}));
}

TEST_F(ReadFolder, EmptyFileExistsWithNoLines)
{
    writeBytes(dir / "stampora.bak", "");
    const RecordFolder folder = read();
    EXPECT_TRUE(folder.copies[1].exists);
    EXPECT_EQ(folder.copies[1].lines, 0u);
    EXPECT_TRUE(folder.copies[1].badLines.empty());
}

TEST_F(ReadFolder, SameNumberInTwoCopiesIsOneNumber)
{
    writeBytes(dir / "stampora.dat", line("007", at, "出勤"));
    writeBytes(dir / "stampora.bak1", line("007", at, "退勤") + line("7", at, "退勤"));
    read();
    EXPECT_EQ(numbers.size(), 2u);
}

// Numbers are told apart by their bytes alone, however many there are: ids
// stay as given while the table grows, and texts stay where they are.
TEST(Numbers, EachNumberKeepsItsIdAsTheTableGrows)
{
    NumberTable numbers;
    const std::string& first = numbers.text(numbers.add("0"));
    std::vector<std::string> texts{"0"};
    for (int n = 1; n < 5000; ++n)
        texts.push_back(n % 3 == 0 ? "0" + std::to_string(n) : std::to_string(n));
    texts.push_back("");
    texts.push_back("社員");
    for (std::size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(numbers.add(texts[i]), i);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(numbers.add(texts[i]), i);
        EXPECT_EQ(numbers.text(static_cast<std::uint32_t>(i)), texts[i]);
    }
    EXPECT_EQ(numbers.size(), texts.size());
    EXPECT_EQ(&first, &numbers.text(0));
}

// What stands where a record file should be, and why reading stops.
struct BlockedCase {
    std::string name;
    void (*make)(const std::filesystem::path& dat);
    std::string why;
};

class Blocked : public ReadFolder, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(Blocked, ReadErrorNamesTheFileAndWhy)
{
    GetParam().make(dir / "stampora.dat");
    try {
        read();
        FAIL() << "no error";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "stampora.dat").string()), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().why), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Blocked,
    ::testing::Values(
        BlockedCase{"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                    "フォルダです"},
        // A FIFO would hang a plain open until someone writes to it.
        BlockedCase{"fifo", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0644); },
                    "通常のファイルではありません"},
        BlockedCase{"link_loop",
                    [](const std::filesystem::path& p) { std::filesystem::create_symlink(p, p); },
                    "開けません"}),
    [](const ::testing::TestParamInfo<BlockedCase>& row) { return row.param.name; });

// A file's size, taken once it is locked, only sizes the first read: a file
// that holds more than its size says (as /proc's do, whose size is 0) is
// read to its end.
TEST_F(ReadFolder, FileHoldingMoreThanItsSizeIsReadToItsEnd)
{
    std::filesystem::create_symlink("/proc/self/smaps", dir / "stampora.dat");
    const RecordFolder folder = read();
    const RecordCopy& dat = folder.copies[0];
    EXPECT_GT(dat.lines, 500u);
    EXPECT_EQ(dat.badLines.size(), dat.lines);
}

TEST_F(ReadFolder, FolderThatIsNotThereOrNotAFolder)
{
    EXPECT_THROW(readFolder(dir / "nowhere", numbers), ReadError);
    writeBytes(dir / "file", "x");
    EXPECT_THROW(readFolder(dir / "file", numbers), ReadError);
}

TEST_F(ReadFolder, UnreadableFileIsAReadError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    writeBytes(dir / "stampora.bak", line("1", at, "出勤"));
    std::filesystem::permissions(dir / "stampora.bak", std::filesystem::perms::none);
    EXPECT_THROW(read(), ReadError);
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

struct ShownCase {
    std::string name;
    std::string bytes;
    std::string shown;
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, BytesAreSafeToPrint)
{
    EXPECT_EQ(shownBytes(GetParam().bytes, 24), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Shown,
    ::testing::Values(
        ShownCase{"record_line", "\"1\",\"\x8F\x6F\x8B\xCE\"\r\n", "\"1\",\"出勤\"\\r\\n"},
        ShownCase{"backslash_doubled_kanji_trail_kept", "a\\b\x83\x5C", "a\\\\bソ"},
        ShownCase{"terminal_escape_and_nul", std::string("\x1B[2J\0", 5), "\\x1B[2J\\x00"},
        ShownCase{"undecodable", "\x85\x40\xFF\x81", "\\x85@\\xFF\\x81"},
        ShownCase{"half_width_katakana", "\xB1\xDF", "ｱﾟ"},
        ShownCase{"long_line_cut_before_a_split_character",
                  std::string(23, 'x') + "\x8F\x6F" + "tail",
                  std::string(23, 'x') + "\\x8F…（全 29 バイト）"}),
    [](const ::testing::TestParamInfo<ShownCase>& row) { return row.param.name; });

} // namespace
} // namespace stampora::records
