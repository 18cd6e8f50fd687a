/*
 * Exercises RecordJournal::append, which writes one record line into each file named in
 * recordFileNames, in that order, inside the journal's folder. The tests compare exact bytes in
 * several situations: new files, appends after old content, and torn tails that must get a CR LF
 * before the new line. Failures must throw JournalError carrying the errno, the failing file's
 * index and the failing file left unchanged, while files before it already hold the line. Risky
 * cases run in forked children, so file-size limits, signals and kills never reach the test
 * runner.
 */
#include "core/record_journal.h"
#include "core/stamp_board.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

// exampleLine is the exact byte form recordLine must give for example, with the status field in
// code page 932 and CR LF included; the expected file contents below are built from it.
const StampRecord example{"305", "2003/02/15 08:59", "出勤"};
const std::string exampleLine = "\"305\",\"2003/02/15 08:59\",\"\x8F\x6F\x8B\xCE\"\r\n";

// Splits a record file into its lines; a torn last line shows as a piece
// without CR LF.
std::vector<std::string> lines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Only CR LF splits, so a bare LF stays inside its piece. Example: "a\r\nb" gives "a\r\n"
        // and "b", and an empty input gives no pieces at all.
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(start));
            break;
        }
        // Each whole piece keeps its CR LF so wellFormed can check the ending.
        out.push_back(bytes.substr(start, end + 2 - start));
        start = end + 2;
    }
    return out;
}

// 10 bytes is the size of a line with three empty fields, "","","" plus CR LF. The single-LF rule
// rejects two lines that ran together. Only the outer shape is checked, never the fields inside.
bool wellFormed(const std::string& line)
{
    return line.size() >= 10 && line.front() == '"' && line.ends_with("\"\r\n")
        && std::count(line.begin(), line.end(), '\n') == 1;
}

// Runs `body` in a child process and gives its exit status; a child cannot
// take the test's own state (limits, signals) down with it.
template <class Body>
int inChild(Body body)
{
    // The child runs body and leaves through _Exit, which skips stack unwinding, destructors and
    // atexit handlers, so it never runs teardown on the fixture objects it copied from the parent.
    // A body that throws exits with 98.
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        std::_Exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, so a death such as SIGXFSZ is
    // told apart from the body's own codes 0, 1, 2 and 98.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each test gets a fresh temporary folder and a journal on it. dir is declared before journal, so
// it is built first and its path exists when the journal is made.
class Journal : public ::testing::Test {
protected:
    testing::TempDir dir;
    RecordJournal journal{dir.path()};

    // Gives a record file's whole content as bytes, for exact comparison.
    std::string file(std::string_view name) const { return readBytes(dir.path() / name); }
    fs::path path(std::string_view name) const { return dir.path() / name; }
};

TEST_F(Journal, FirstRecordCreatesAllThreeFilesWithOneLine)
{
    journal.append(example);
    for (const auto name : recordFileNames) {
        EXPECT_EQ(file(name), exampleLine) << name;
        EXPECT_EQ(fs::status(path(name)).permissions() & fs::perms::owner_write,
                  fs::perms::owner_write);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << "the journal makes exactly the three record files";
}

TEST_F(Journal, AppendsAfterExistingContentAndRecreatesADeletedFile)
{
    journal.append(example);
    // The .bak file is deleted between appends: append recreates it holding only the second line,
    // while the other two files keep both lines. recordLine builds the second line's expected
    // bytes so the test does not hard-code them.
    fs::remove(path("stampora.bak"));
    const StampRecord second{"12", "2003/02/15 18:00", "退勤"};
    journal.append(second);

    const std::string secondLine = recordLine(second);
    EXPECT_EQ(file("stampora.dat"), exampleLine + secondLine);
    EXPECT_EQ(file("stampora.bak"), secondLine);
    EXPECT_EQ(file("stampora.bak1"), exampleLine + secondLine);
}

// A record file that ends in a piece of a line, as a power cut, a crashed
// writer or an older program leaves it: the next record goes on a line of its
// own after the piece, which stays exactly as it was for whoever checks the
// files. Clean files get nothing but the line.
struct TornCase {
    // before is each file's content ahead of the append, where empty means the file is not created
    // at all; after is the expected content once example has been appended.
    std::string name;
    std::array<std::string, 3> before;
    std::array<std::string, 3> after;
};

class TornTail : public Journal, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornTail, NextRecordStartsOnALineOfItsOwn)
{
    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        if (!GetParam().before[i].empty())
            writeBytes(path(recordFileNames[i]), GetParam().before[i]);

    journal.append(example);

    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        EXPECT_EQ(file(recordFileNames[i]), GetParam().after[i]) << recordFileNames[i];
}

// piece is a line cut inside its time field, and nulRun is 512 zero bytes, as a power cut can
// leave. crOnly is exampleLine missing its final LF, and lfOnly ends in LF without the CR.
const std::string piece = "\"306\",\"2003/02/15 09:0";
const std::string nulRun(512, '\0');
const std::string crOnly = exampleLine.substr(0, exampleLine.size() - 1);
const std::string lfOnly = crOnly.substr(0, crOnly.size() - 1) + "\n";

// Each file is judged by its own tail: in only_bak_torn just the middle file gets the extra CR LF,
// and in nul_run the third file, holding nothing but zero bytes, still gets one. An empty before
// entry, as in the clean case's third file, makes the append create that file with the line alone.
INSTANTIATE_TEST_SUITE_P(
    Journal, TornTail,
    ::testing::Values(
        TornCase{"partial_text",
                 {exampleLine + piece, exampleLine + piece, exampleLine + piece},
                 {exampleLine + piece + "\r\n" + exampleLine,
                  exampleLine + piece + "\r\n" + exampleLine,
                  exampleLine + piece + "\r\n" + exampleLine}},
        TornCase{"nul_run",
                 {exampleLine + nulRun, exampleLine + nulRun, nulRun},
                 {exampleLine + nulRun + "\r\n" + exampleLine,
                  exampleLine + nulRun + "\r\n" + exampleLine, nulRun + "\r\n" + exampleLine}},
        TornCase{"cr_without_lf",
                 {crOnly, crOnly, crOnly},
                 {crOnly + "\r\n" + exampleLine, crOnly + "\r\n" + exampleLine,
                  crOnly + "\r\n" + exampleLine}},
        TornCase{"only_bak_torn",
                 {exampleLine, exampleLine + "\"306\",", exampleLine},
                 {exampleLine + exampleLine, exampleLine + "\"306\",\r\n" + exampleLine,
                  exampleLine + exampleLine}},
        TornCase{"clean_files_get_only_the_line",
                 {exampleLine, exampleLine + exampleLine, ""},
                 {exampleLine + exampleLine, exampleLine + exampleLine + exampleLine, exampleLine}},
        // A line that ends in LF alone is a whole line, if not one of ours.
        TornCase{"lf_without_cr",
                 {lfOnly, lfOnly, lfOnly},
                 {lfOnly + exampleLine, lfOnly + exampleLine, lfOnly + exampleLine}}),
    [](const ::testing::TestParamInfo<TornCase>& row) { return row.param.name; });

struct BlockedCase {
    std::string name;
    std::size_t index;
};

class BlockedFile : public Journal, public ::testing::WithParamInterface<BlockedCase> {};

// A folder in place of a record file: the files before it get the line, the
// failing one and those after it do not, and the board shows what it showed.
TEST_P(BlockedFile, DirectoryInPlaceOfARecordFile)
{
    // The first append makes all three files. The blocked one is then swapped for a folder of the
    // same name, so opening it fails with EISDIR.
    const std::size_t blocked = GetParam().index;
    journal.append(example);
    fs::remove(path(recordFileNames[blocked]));
    fs::create_directory(path(recordFileNames[blocked]));

    // The record goes through a stamped board rather than straight to the journal, so the test can
    // check both the error and the board's state afterwards.
    StampBoard board;
    board.setEntry("306");
    board.stamp(StampKind::ClockOut, {2003, 2, 15, 18, 0, 0, 6});
    try {
        board.record(journal);
        FAIL() << "a folder in place of a record file must fail";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.code(), std::errc::is_a_directory);
        EXPECT_EQ(e.code().value(), EISDIR);
        EXPECT_EQ(e.fileIndex(), blocked);
        // The failing file is reported as unchanged, since nothing could be written into a folder.
        EXPECT_EQ(e.failedFile(), JournalError::FailedFile::Unchanged);
        EXPECT_NE(std::string(e.what()).find(std::string(recordFileNames[blocked])),
                  std::string::npos) << e.what();
        // failureReport must hold the word エラー followed by the errno number, and the system's
        // message for that code.
        const std::string report = failureReport(e);
        EXPECT_NE(report.find("エラー " + std::to_string(EISDIR)), std::string::npos) << report;
        EXPECT_NE(report.find(e.code().message()), std::string::npos) << report;
    }
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        if (i == blocked)
            continue;
        // Files before the blocked one already hold the new line, because append writes in file
        // order and stops at the first failure. Files after it keep only the first line.
        const std::string expected = i < blocked ? exampleLine + recordLine({"306", "2003/02/15 18:00", "退勤"})
                                                 : exampleLine;
        EXPECT_EQ(file(recordFileNames[i]), expected) << recordFileNames[i];
    }
    // Entry, number and status stay as stamped, while lastRecord stays empty because the record
    // did not reach every file.
    EXPECT_EQ(board.number(), "306");
    EXPECT_EQ(board.status(), "退勤");
    EXPECT_EQ(board.entry(), "306");
    EXPECT_EQ(board.lastRecord(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BlockedFile,
    ::testing::Values(BlockedCase{"dat", 0}, BlockedCase{"bak", 1}, BlockedCase{"bak1", 2}),
    [](const ::testing::TestParamInfo<BlockedCase>& row) { return row.param.name; });

TEST_F(Journal, FullDeviceIsAFailureNamingItsFile)
{
    // The third record file is a symbolic link to /dev/full, where every write fails with ENOSPC.
    // The first two files are written before it, so they hold the line, and the error names index
    // 2.
    fs::create_symlink("/dev/full", path("stampora.bak1"));
    try {
        journal.append(example);
        FAIL() << "writing to a full device must fail";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.code().value(), ENOSPC);
        EXPECT_EQ(e.fileIndex(), 2u);
        EXPECT_NE(std::string(e.what()).find("stampora.bak1"), std::string::npos);
    }
    EXPECT_EQ(file("stampora.dat"), exampleLine);
    EXPECT_EQ(file("stampora.bak"), exampleLine);
}

TEST(FailureReport, FailureBeforeAnyFileSaysNoFileHasTheLine)
{
    // A plain system_error goes through the same report. It must show the errno with its generic
    // message, keep the exception's own text, and say that no record file holds the line.
    const std::system_error converterMissing(EINVAL, std::generic_category(),
                                             "no CP932 converter in the system's iconv");
    const std::string report = failureReport(converterMissing);
    EXPECT_NE(report.find("エラー " + std::to_string(EINVAL) + ": "
                          + std::generic_category().message(EINVAL)),
              std::string::npos) << report;
    EXPECT_NE(report.find("no CP932 converter"), std::string::npos) << report;
    EXPECT_NE(report.find("どの記録ファイルにも書き込まれていません"), std::string::npos) << report;
}

TEST_F(Journal, UnwritableFolderFailsOnTheFirstFile)
{
    // root passes permission checks, so a read-only folder would not stop it, and the test is
    // skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    // With read and search rights only, the first file cannot be created, so append fails with
    // EACCES at index 0.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    try {
        journal.append(example);
        FAIL();
    } catch (const JournalError& e) {
        EXPECT_EQ(e.code().value(), EACCES);
        EXPECT_EQ(e.fileIndex(), 0u);
    }
    // Write permission is given back so the folder can be removed after the test.
    fs::permissions(dir.path(), fs::perms::owner_all);
}

// A file-size limit that ends in the middle of the line: the part that was
// written is cut back, the process lives on, and the next record still
// starts on a line of its own. After a torn tail the CR LF written before the
// line is cut back with it, and the torn piece is left exactly as it was.
struct ShortWriteCase {
    std::string name;
    std::string before;
    std::string afterNextRecord;
};

class ShortWrite : public Journal, public ::testing::WithParamInterface<ShortWriteCase> {};

TEST_P(ShortWrite, UnderAFileSizeLimitLeavesTheFileAsItWas)
{
    const std::string& before = GetParam().before;
    writeBytes(path("stampora.dat"), before);

    const int status = inChild([&] {
        // The limit lets only 10 bytes past the old content be written. For whole_lines, 66 bytes
        // are already there and the limit is 76, so 10 of the 33-byte line land before the write
        // fails with EFBIG. For torn_tail, 55 bytes are there, so the CR LF and 8 bytes of the
        // line fit.
        const rlim_t limit = static_cast<rlim_t>(before.size() + 10);
        const rlimit fsize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        try {
            RecordJournal(dir.path()).append(example);
        } catch (const JournalError& e) {
            // Exit code 0 means the expected error came at index 0 with the file unchanged, and 1
            // means some other JournalError. Code 2 means append did not throw, and any other
            // exception gives 98 through inChild.
            return e.code().value() == EFBIG && e.fileIndex() == 0
                        && e.failedFile() == JournalError::FailedFile::Unchanged
                ? 0
                : 1;
        }
        return 2;
    });

    EXPECT_EQ(status, 0) << "1: wrong error, 2: reported as success, above 128: killed";
    EXPECT_EQ(file("stampora.dat"), before);
    // The failure at index 0 ends the append before the .bak file is made.
    EXPECT_FALSE(fs::exists(path("stampora.bak")));

    // Back in the parent, without the limit, the next append shows that the cut-back left no stray
    // bytes. Whole lines just get the line, and the torn piece still gets its own CR LF.
    journal.append(example);
    EXPECT_EQ(file("stampora.dat"), GetParam().afterNextRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, ShortWrite,
    ::testing::Values(
        ShortWriteCase{"whole_lines", exampleLine + exampleLine,
                       exampleLine + exampleLine + exampleLine},
        ShortWriteCase{"torn_tail", exampleLine + piece,
                       exampleLine + piece + "\r\n" + exampleLine}),
    [](const ::testing::TestParamInfo<ShortWriteCase>& row) { return row.param.name; });

// A real full file system: the line fits only partly into the last block.
TEST_F(Journal, ShortWriteOnFullFileSystemLeavesTheFileAsItWas)
{
    const fs::path mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    // Mounting needs privileges the test run may lack, so a failed mount skips the test instead of
    // failing it.
    if (::mount("stampora-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the file-size limit test covers the short write";

    // Detaching at scope exit unmounts the tmpfs even when a fatal assertion returns early, so the
    // temp folder can still be removed.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    // Leave 10 bytes free in the record file's last page, then fill the rest.
    std::string before;
    // Whole example lines fill the file while it stays within 4086 bytes: 123 lines make 4059
    // bytes. Padding with 'x' brings it to 4084 and CR LF to 4086, which leaves 10 bytes in a
    // 4096-byte page, fewer than the 33 the line needs.
    while (before.size() + exampleLine.size() <= 4096 - 10)
        before += exampleLine;
    before.resize(4096 - 10 - 2, 'x');
    before += "\r\n";
    writeBytes(mountPoint / "stampora.dat", before);
    {
        // The filler grows in 4096-byte blocks until a write fails, so no free block is left
        // beyond the record file's last page.
        std::ofstream filler(mountPoint / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }

    // A second journal on the small mount; the fixture's journal stays on the outer folder.
    RecordJournal small(mountPoint);
    try {
        small.append(example);
        FAIL() << "a full file system must fail";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.code().value(), ENOSPC);
        EXPECT_EQ(e.fileIndex(), 0u);
        EXPECT_EQ(e.failedFile(), JournalError::FailedFile::Unchanged);
    }
    EXPECT_EQ(readBytes(mountPoint / "stampora.dat"), before);
}

// Several clocks recording into one shared folder at once.
TEST_F(Journal, ConcurrentProcessesNeverInterleaveLines)
{
    // Four processes each append 40 records, so every file must end with exactly 160 lines.
    constexpr int processes = 4;
    constexpr int recordsEach = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                // Each child opens its own RecordJournal on the shared folder, as separate
                // programs would. An exception exits with 1, which the parent's status check
                // reports.
                const RecordJournal shared(dir.path());
                for (int r = 0; r < recordsEach; ++r)
                    shared.append({std::to_string(p) + "-" + std::to_string(r),
                                   "2003/02/15 08:59", "出勤"});
            } catch (...) {
                std::_Exit(1);
            }
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (const auto name : recordFileNames) {
        // Numbers such as "2-17" are unique per process and record. So 160 distinct, well-formed
        // lines per file mean that no line was lost, doubled or mixed with another.
        const auto fileLines = lines(file(name));
        EXPECT_EQ(fileLines.size(), static_cast<std::size_t>(processes * recordsEach)) << name;
        std::set<std::string> distinct(fileLines.begin(), fileLines.end());
        EXPECT_EQ(distinct.size(), fileLines.size()) << name;
        for (const auto& line : fileLines)
            EXPECT_TRUE(wellFormed(line)) << name << ": " << line;
    }
}

// Killing appending processes at random moments never leaves a torn line.
TEST_F(Journal, KilledAppendersLeaveOnlyWholeLines)
{
    // The fixed seed makes the kill delays repeat from run to run. Each of 12 rounds starts two
    // children that append without end until they are killed after 0 to 30 ms.
    std::mt19937 random(20031215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    for (int round = 0; round < 12; ++round) {
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p) {
            const pid_t pid = ::fork();
            // The child never leaves the loop on its own; SIGKILL ends it, possibly in the middle
            // of a write.
            if (pid == 0) {
                const RecordJournal shared(dir.path());
                for (int r = 0;; ++r)
                    shared.append({std::to_string(round) + "/" + std::to_string(r),
                                   "2003/02/15 08:59", "退勤"});
            }
            children.push_back(pid);
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        for (const pid_t pid : children)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : children)
            ::waitpid(pid, nullptr, 0);
    }

    for (const auto name : recordFileNames) {
        const std::string bytes = file(name);
        // Every file must be empty or end in CR LF, and every piece must be well formed, so no
        // kill may leave a torn line behind.
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name;
        for (const auto& line : lines(bytes))
            EXPECT_TRUE(wellFormed(line)) << name << ": " << line;
    }
}

} // namespace
} // namespace stampora
