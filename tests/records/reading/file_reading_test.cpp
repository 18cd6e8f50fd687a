#include "records/reading/file_reading.h"
#include "records/reading/record_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

const std::string at = "2003/02/15 08:59";

class ReadFile : public ::testing::Test {
protected:
    testing::TempDir dir;
    NumberTable numbers;

    RecordFolder read() { return readFolder(dir.path(), numbers); }
};

// What stands where a record file should be, and why reading stops.
struct BlockedCase {
    std::string name;
    void (*make)(const std::filesystem::path& dat);
    std::string why;
};

class Blocked : public ReadFile, public ::testing::WithParamInterface<BlockedCase> {};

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
TEST_F(ReadFile, FileHoldingMoreThanItsSizeIsReadToItsEnd)
{
    std::filesystem::create_symlink("/proc/self/smaps", dir / "stampora.dat");
    const RecordFolder folder = read();
    const RecordCopy& dat = folder.copies[0];
    EXPECT_GT(dat.lines, 500u);
    EXPECT_EQ(dat.badLineCount(), dat.lines);
}

TEST_F(ReadFile, UnreadableFileIsAReadError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    writeBytes(dir / "stampora.bak", line("1", at, "出勤"));
    std::filesystem::permissions(dir / "stampora.bak", std::filesystem::perms::none);
    EXPECT_THROW(read(), ReadError);
}

// A file read against a reference keeps only what follows the start of
// the line where the two first differ, and says where that is.
struct AgainstCase {
    std::string name;
    std::string file;
    ReadResult result;
    std::size_t offset;
};

void PrintTo(const AgainstCase& c, std::ostream* out) { *out << c.name; }

class AgainstReference : public ReadFile, public ::testing::WithParamInterface<AgainstCase> {};

const std::string reference = line("1", at, "出勤") + line("22", at, "退勤") + line("333", at, "外出");
const std::size_t second = line("1", at, "出勤").size();
const std::size_t third = second + line("22", at, "退勤").size();

TEST_P(AgainstReference, KeepsFromTheLineThatDiffers)
{
    writeBytes(dir / "stampora.bak", GetParam().file);
    FileBytes bytes;
    const FileReading got = readWhole(dir / "stampora.bak", bytes, reference);
    EXPECT_EQ(got.result, GetParam().result);
    EXPECT_EQ(got.offset, GetParam().offset);
    if (got.result == ReadResult::Bytes) {
        EXPECT_EQ(std::string(bytes.view()), GetParam().file.substr(got.offset));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, AgainstReference,
    ::testing::Values(
        AgainstCase{"same", reference, ReadResult::SameAsReference, reference.size()},
        AgainstCase{"first_byte", "x" + reference, ReadResult::Bytes, 0},
        AgainstCase{"within_a_line", reference.substr(0, second + 5) + "9" + reference.substr(second + 6),
                    ReadResult::Bytes, second},
        AgainstCase{"at_a_line_start", reference.substr(0, third) + "\r\n" + reference.substr(third),
                    ReadResult::Bytes, third},
        AgainstCase{"ends_within_a_line", reference.substr(0, third + 4), ReadResult::Bytes, third},
        AgainstCase{"ends_at_a_line_end", reference.substr(0, third), ReadResult::Bytes, third},
        AgainstCase{"goes_on", reference + "\"4", ReadResult::Bytes, reference.size()},
        AgainstCase{"empty", "", ReadResult::Bytes, 0}),
    [](const ::testing::TestParamInfo<AgainstCase>& row) { return row.param.name; });

// Past the first piece compared: a file of long lines, differing in the
// line that holds the piece's last byte, and read on into a buffer grown
// while it holds what was read.
TEST_F(ReadFile, DifferenceAcrossThePieceCompared)
{
    std::string big;
    for (int n = 0; big.size() < (std::size_t{3} << 20); ++n)
        big += "\"" + std::string(1000 + n % 7, static_cast<char>('0' + n % 10)) + "\",\"\",\"\"\r\n";
    const std::size_t piece = std::size_t{256} << 10;
    const std::size_t lineStart = big.rfind('\n', piece - 1) + 1;
    std::string changed = big;
    changed[piece + 2] = 'x';
    changed += "tail";
    writeBytes(dir / "stampora.bak", changed);
    FileBytes bytes;
    const FileReading got = readWhole(dir / "stampora.bak", bytes, big);
    EXPECT_EQ(got.result, ReadResult::Bytes);
    EXPECT_EQ(got.offset, lineStart);
    EXPECT_TRUE(bytes.view() == std::string_view(changed).substr(lineStart));
}

// One buffer read into again and again, as the backups are: a file larger
// than the last is read whole into the grown buffer.
TEST_F(ReadFile, BufferReadIntoAgainGrows)
{
    FileBytes bytes;
    for (const std::size_t size : {std::size_t{5} << 20, std::size_t{9} << 20, std::size_t{1} << 20,
                                   std::size_t{12} << 20}) {
        std::string content(size, 'x');
        for (std::size_t i = 0; i < size; i += 4093)
            content[i] = static_cast<char>('a' + i % 26);
        writeBytes(dir / "stampora.dat", content);
        const FileReading got = readWhole(dir / "stampora.dat", bytes);
        ASSERT_EQ(got.result, ReadResult::Bytes);
        ASSERT_TRUE(bytes.view() == content) << size;
    }
}

} // namespace
} // namespace stampora::records
