#include "records/file_reading.h"
#include "records/record_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(dat.badLines.size(), dat.lines);
}

TEST_F(ReadFile, UnreadableFileIsAReadError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    writeBytes(dir / "stampora.bak", line("1", at, "出勤"));
    std::filesystem::permissions(dir / "stampora.bak", std::filesystem::perms::none);
    EXPECT_THROW(read(), ReadError);
}

} // namespace
} // namespace stampora::records
