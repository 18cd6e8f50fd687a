// Office files read only when they are regular files, and written back only
// over what was read, with their access and links kept: real files,
// FIFOs, devices and links in a temporary folder.
#include "records/base/office_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

mode_t modeOf(const fs::path& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mode & 07777;
}

std::string refusal(const fs::path& file, std::uint64_t limit = 1024)
{
    try {
        readOfficeFile(file, limit);
    } catch (const OfficeFileError& e) {
        return e.what();
    }
    return "";
}

TEST(OfficeFileReading, RefusesAtOnceWhatIsNoRegularFile)
{
    testing::TempDir dir;
    const fs::path fifo = dir / "staff.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir / "link.csv");
    fs::create_directory(dir / "folder.csv");
    writeBytes(dir / "big.csv", std::string(2 * 1024 * 1024 + 1, 'x'));
    const auto started = std::chrono::steady_clock::now();
    const struct {
        fs::path file;
        std::uint64_t limit;
        std::string reason;
    } cases[] = {
        {fifo, 1024, "読みません（通常のファイルでなく、名前付きパイプ（FIFO）です）"},
        {dir / "link.csv", 1024, "読みません（通常のファイルでなく、名前付きパイプ（FIFO）です）"},
        {"/dev/zero", 1024, "読みません（通常のファイルでなく、デバイスです）"},
        {dir / "folder.csv", 1024, "読みません（通常のファイルでなく、フォルダです）"},
        {dir / "big.csv", 1024 * 1024, "大きすぎるため読みません（2 MB、1 MB まで）"},
        {dir / "none.csv", 1024, "読めません（ファイルまたはフォルダがありません）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.file, c.limit), c.file.string() + ": " + c.reason);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(readOfficeFile(dir / "big.csv", 3 * 1024 * 1024).bytes.size(), 2u * 1024 * 1024 + 1);
}

// The write-back of a file read a moment ago, against what happened to it
// since: the cases a clerk meets with a spreadsheet open beside the window.
struct WriteBackCase {
    const char* name;
    std::function<void(const fs::path& list)> meanwhile;
    bool refused;
};

class OfficeWriteBack : public ::testing::TestWithParam<WriteBackCase> {
protected:
    testing::TempDir dir;
    fs::path list = dir / "staff.csv";
};

TEST_P(OfficeWriteBack, ReplacesOnlyWhatWasSeenUnlessOverruled)
{
    writeBytes(list, "社員番号,氏名\n1,山田\n");
    ::chmod(list.c_str(), 0640);
    const OfficeFileSeen seen = readOfficeFile(list, 1024).seen;
    GetParam().meanwhile(list);
    const std::string before = fs::exists(list) ? readBytes(list) : "";
    const std::string ours = "社員番号,氏名\n1,山田\n2,佐藤\n";
    if (GetParam().refused) {
        EXPECT_THROW(writeBackOfficeFile(list, ours, seen), WriteBackConflict);
        EXPECT_EQ(fs::exists(list) ? readBytes(list) : "", before) << "nothing lost";
        writeBackOfficeFile(list, ours, seen, WriteBack::Overruled);
    } else {
        writeBackOfficeFile(list, ours, seen);
    }
    EXPECT_EQ(readBytes(list), ours);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              fs::exists(dir / ".~lock.staff.csv#") ? 2 : 1)
        << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfficeWriteBack,
    ::testing::Values(
        WriteBackCase{"unchanged", [](const fs::path&) {}, false},
        WriteBackCase{"touched", [](const fs::path& f) {
                          fs::last_write_time(f, fs::last_write_time(f) + std::chrono::hours(1));
                      }, false},
        // A spreadsheet's save: a new file renamed over the old.
        WriteBackCase{"savedAndRenamed", [](const fs::path& f) {
                          writeBytes(f.parent_path() / "new", "社員番号,氏名\n1,山田\n3,高橋\n");
                          fs::rename(f.parent_path() / "new", f);
                      }, true},
        // Same size, same time: only the bytes tell.
        WriteBackCase{"sameSizeSameTime", [](const fs::path& f) {
                          const auto time = fs::last_write_time(f);
                          writeBytes(f, "社員番号,氏名\n1,山口\n");
                          fs::last_write_time(f, time);
                      }, true},
        WriteBackCase{"removed", [](const fs::path& f) { fs::remove(f); }, true},
        WriteBackCase{"heldByLockFile", [](const fs::path& f) {
                          writeBytes(f.parent_path() / ".~lock.staff.csv#", "someone,host");
                      }, true}),
    [](const ::testing::TestParamInfo<WriteBackCase>& c) { return std::string(c.param.name); });

TEST(OfficeWriteBackAccess, KeepsModeAndLinks)
{
    testing::TempDir dir;
    fs::create_directory(dir / "shared");
    const fs::path target = dir / "shared" / "staff.csv";
    writeBytes(target, "old\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("shared/staff.csv", dir / "staff.csv");
    const OfficeFileSeen seen = readOfficeFile(dir / "staff.csv", 1024).seen;

    const OfficeFileSeen written = writeBackOfficeFile(dir / "staff.csv", "new\n", seen);
    EXPECT_TRUE(fs::is_symlink(dir / "staff.csv")) << "the link stays a link";
    EXPECT_EQ(readBytes(target), "new\n");
    EXPECT_EQ(modeOf(target), 0640u) << "never widened";
    // What was written is what the next save compares with.
    EXPECT_EQ(written, readOfficeFile(dir / "staff.csv", 1024).seen);
    EXPECT_NO_THROW(writeBackOfficeFile(dir / "staff.csv", "newer\n", written));
    // Held: a lock file beside the link's target counts as beside the link.
    writeBytes(dir / "shared" / ".~lock.staff.csv#", "someone,host");
    EXPECT_THROW(writeBackOfficeFile(dir / "staff.csv", "newest\n", readOfficeFile(target, 1024).seen),
                 WriteBackConflict);

    // A new file, never seen: the mode a new file gets; one made meanwhile is
    // another's.
    const mode_t old = ::umask(022);
    writeBackOfficeFile(dir / "new.csv", "x\n", OfficeFileSeen{});
    ::umask(old);
    EXPECT_EQ(modeOf(dir / "new.csv"), 0644u);
    EXPECT_THROW(writeBackOfficeFile(dir / "new.csv", "y\n", OfficeFileSeen{}), WriteBackConflict);
}

} // namespace
} // namespace stampora::records
