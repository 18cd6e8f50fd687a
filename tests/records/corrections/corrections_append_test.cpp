// appendCorrections on real folders: a file begun, finished or continued
// after a torn line, and every refusal leaving every file as it was.
#include "records/corrections/corrections_append.h"
#include "records/corrections/corrections_file.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

// The exact header bytes a new or emptied corrections file must start with.
const std::string head(correctionsHead);
// Written as .dat so the folder holds a record file; the no_record_files refusal removes it.
const std::string record = testing::line("305", "2026/12/12 09:00", "出勤");

// A fixed time of correction, 10:15:30 on 2026-12-13 at +09:00, makes every append of this batch
// give the same bytes; it is also the instant from which "a day ahead" is measured.
CorrectionBatch forgottenClockOut()
{
    return {"2026-12-13T10:15:30+09:00", "山田", "clerk", "退勤の打刻忘れ",
            {{CorrectionAction::Add, {"305", "2026/12/12 18:00", "退勤"}}}};
}

class Append : public ::testing::Test {
protected:
    // Each test starts with a record folder whose corrections file does not yet exist.
    void SetUp() override { writeBytes(dir / "stampora.dat", record); }

    fs::path file() const { return dir / std::string(correctionsFileName); }
    // Reads the file back with readCorrections, findings and corrections together.
    CorrectionsFile read() const { return readCorrections(dir.path()); }

    testing::TempDir dir;
};

TEST_F(Append, BeginsAMissingOrEmptyFileWithItsHead)
{
    // The first append creates the file and begins it with the header.
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string created = readBytes(file());
    EXPECT_TRUE(created.starts_with(head));

    // An existing but empty file is begun exactly like a missing one: the bytes after this append
    // match the created file's.
    writeBytes(file(), "");
    appendCorrections(dir.path(), forgottenClockOut());
    EXPECT_EQ(readBytes(file()), created);
    EXPECT_EQ(read().corrections.size(), 1u);
    // Appending a correction never touches .dat.
    EXPECT_EQ(readBytes(dir / "stampora.dat"), record);
}

TEST_F(Append, FinishesAHeadCutShort)
{
    // Eleven bytes of the header, a prefix of it, as an interrupted first write would leave.
    writeBytes(file(), head.substr(0, 11));
    EXPECT_EQ(read().findings.at(0).fault, CorrectionFault::HeaderCut);
    // A header cut short is completed rather than refused, unlike one that is not a prefix of the
    // header (wrong_head, head_without_bom).
    appendCorrections(dir.path(), forgottenClockOut());
    const CorrectionsFile after = read();
    EXPECT_TRUE(after.findings.empty());
    EXPECT_EQ(after.corrections.size(), 1u);
}

// What a power cut may leave of the second line: a piece of it, a NUL run,
// all but its LF, or all but its CR LF.
struct TornCase {
    // Shown as the parameter's name in test output.
    const char* name;
    // Gets the full bytes of the second correction line, CR LF included, and returns what is left
    // of it.
    std::string (*tear)(const std::string& line);
    bool reported;  // whether the torn line stays a finding once ended
};

std::ostream& operator<<(std::ostream& out, const TornCase& c) { return out << c.name; }

class TornTail : public Append, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornTail, TheNextCorrectionStartsOnALineOfItsOwnAndVerifies)
{
    const TornCase& c = GetParam();
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string before = readBytes(file());
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string second = readBytes(file()).substr(before.size());
    writeBytes(file(), before + c.tear(second));

    // Before the next append, the torn line is the file's single finding.
    ASSERT_EQ(read().findings.size(), 1u);
    EXPECT_EQ(read().findings[0].fault, CorrectionFault::Torn);
    appendCorrections(dir.path(), forgottenClockOut());

    const std::string after = readBytes(file());
    // The append adds after the torn bytes and never rewrites them: the file begins with exactly
    // what it held before.
    EXPECT_EQ(after.substr(0, before.size() + c.tear(second).size()), before + c.tear(second));
    const CorrectionsFile file = read();
    EXPECT_EQ(file.findings.size(), c.reported ? 1u : 0u)
        << (file.findings.empty() ? "" : findingText(file.findings[0]));
    if (c.reported) {
        EXPECT_EQ(file.findings[0].line, 3u);
        EXPECT_NE(file.findings[0].fault, CorrectionFault::ChecksumMismatch);
    }
    ASSERT_FALSE(file.corrections.empty());
    EXPECT_EQ(file.corrections.back().line, 4u);
    EXPECT_EQ(file.corrections.size(), c.reported ? 2u : 3u);
}

// Each tear keeps the line's first bytes or replaces them; cr_without_lf keeps the CR,
// all_but_the_line_end drops both CR and LF.
const TornCase tornCases[] = {
    {"piece", [](const std::string& l) { return l.substr(0, 30); }, true},
    {"nul_run", [](const std::string& l) { return std::string(l.size(), '\0'); }, true},
    {"cr_without_lf", [](const std::string& l) { return l.substr(0, l.size() - 1); }, true},
    {"all_but_the_line_end", [](const std::string& l) { return l.substr(0, l.size() - 2); }, false},
};

INSTANTIATE_TEST_SUITE_P(Corrections, TornTail, ::testing::ValuesIn(tornCases),
                         [](const ::testing::TestParamInfo<TornCase>& row) {
                             return std::string(row.param.name);
                         });

// A refusal: the folder prepared, the batch changed, a part of the message.
struct RefusalCase {
    const char* name;
    void (*prepare)(const fs::path& folder);
    void (*change)(CorrectionBatch& batch);
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class Refusal : public Append, public ::testing::WithParamInterface<RefusalCase> {};

// Every file's bytes, or its kind, by name.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_symlink() ? "link"
            : entry.is_directory()                                   ? "folder"
                                                                     : readBytes(entry.path());
    return files;
}

TEST_P(Refusal, SaysWhyInOneLineNamingTheFileAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    // An existing file, so that "nothing written" is seen on bytes as well.
    appendCorrections(dir.path(), forgottenClockOut());
    c.prepare(dir.path());
    // Taken after prepare, so only what the refused append might change is compared.
    const auto before = snapshot(dir.path());
    CorrectionBatch batch = forgottenClockOut();
    c.change(batch);
    try {
        appendCorrections(dir.path(), batch);
        FAIL() << "not refused";
    } catch (const CorrectionError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
        // The whole message is one line, with no LF.
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        // The message begins with the folder's path.
        EXPECT_TRUE(what.starts_with(dir.path().string())) << what;
    }
    // Same names and bytes as before: no file created, changed or left behind.
    EXPECT_EQ(snapshot(dir.path()), before);
}

// No-op hooks for cases that change only the batch or only the folder.
void nothing(const fs::path&) {}
// Used by the cases whose refusal comes from the folder, not the batch.
void unchanged(CorrectionBatch&) {}

// The batch cases are refused on their content alone; the folder cases by what stands at the
// corrections file's name or by a folder with no record file. The "a day ahead" limit is measured
// from madeAt, 2026-12-13 10:15:30, so 2026/12/14 10:16 is refused while 10:15 is taken (see
// AStampUpToADayAheadIsTaken).
const RefusalCase refusalCases[] = {
    {"no_name", nothing, [](CorrectionBatch& b) { b.by.clear(); }, "修正者がありません"},
    {"no_reason", nothing, [](CorrectionBatch& b) { b.reason.clear(); }, "理由がありません"},
    {"reason_of_two_lines", nothing, [](CorrectionBatch& b) { b.reason = "打刻忘れ\r\n本人申告"; },
     "理由に改行"},
    {"reason_not_utf8", nothing, [](CorrectionBatch& b) { b.reason = "\x93\xc5\x8d\x8f"; }, "UTF-8"},
    {"no_lines", nothing, [](CorrectionBatch& b) { b.lines.clear(); }, "打刻がありません"},
    {"no_number", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.number.clear(); },
     "社員番号がありません"},
    {"no_such_day", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.stampedAt = "2026/02/29 18:00"; },
     "日時「2026/02/29 18:00」"},
    {"time_without_minutes", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.stampedAt = "2026/12/12"; },
     "YYYY/MM/DD HH:MM"},
    {"unknown_status", nothing, [](CorrectionBatch& b) { b.lines.back().stamp.status = "休憩"; },
     "区分「休憩」"},
    // What no reading would take back: refused before it is written.
    {"reason_past_a_cell", nothing, [](CorrectionBatch& b) { b.reason = std::string(32768, 'x'); },
     "理由が 32767 文字を超えています"},
    {"number_past_a_cell", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.number = std::string(32768, '1'); },
     "社員番号が 32767 文字を超えています"},
    {"reason_of_spaces", nothing, [](CorrectionBatch& b) { b.reason = " \u3000 "; }, "理由が空白だけです"},
    {"name_of_spaces", nothing, [](CorrectionBatch& b) { b.by = "  "; }, "修正者が空白だけです"},
    {"year_1", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.stampedAt = "0001/01/01 09:00"; },
     "1900 年から 2099 年"},
    {"year_9999", nothing, [](CorrectionBatch& b) { b.lines[0].stamp.stampedAt = "9999/12/31 09:00"; },
     "1900 年から 2099 年"},
    {"more_than_a_day_ahead", nothing,
     [](CorrectionBatch& b) { b.lines[0].stamp.stampedAt = "2026/12/14 10:16"; }, "1 日以上先"},
    {"bad_time_of_correction", nothing, [](CorrectionBatch& b) { b.madeAt = "昨日"; }, "修正日時"},
    {"no_record_files",
     [](const fs::path& f) { fs::remove(f / "stampora.dat"); }, unchanged, "記録ファイル"},
    {"wrong_head",
     [](const fs::path& f) { writeBytes(f / std::string(correctionsFileName), "日時,理由\r\n"); },
     unchanged, "打刻修正のファイルではありません"},
    {"head_without_bom",
     [](const fs::path& f) { writeBytes(f / std::string(correctionsFileName), head.substr(3)); },
     unchanged, "打刻修正のファイルではありません"},
    {"a_folder",
     [](const fs::path& f) {
         // A folder where the corrections file should be.
         fs::remove(f / std::string(correctionsFileName));
         fs::create_directory(f / std::string(correctionsFileName));
     },
     unchanged, "フォルダです"},
    {"link_to_a_record_file",
     [](const fs::path& f) {
         fs::remove(f / std::string(correctionsFileName));
         // A relative link, resolving inside the folder to stampora.dat itself.
         fs::create_symlink("stampora.dat", f / std::string(correctionsFileName));
     },
     unchanged, "シンボリックリンク"},
    {"link_to_nothing",
     [](const fs::path& f) {
         fs::remove(f / std::string(correctionsFileName));
         // A link to nothing is refused too: being a link is enough, whatever it leads to.
         fs::create_symlink("elsewhere.csv", f / std::string(correctionsFileName));
     },
     unchanged, "シンボリックリンク"},
    {"hard_link_to_a_record_file",
     [](const fs::path& f) {
         fs::remove(f / std::string(correctionsFileName));
         // .bak is given the header's bytes, so the linked file looks like a valid corrections
         // file; only its identity with the record file shows what it is.
         writeBytes(f / "stampora.bak", head);
         fs::create_hard_link(f / "stampora.bak", f / std::string(correctionsFileName));
     },
     unchanged, "記録ファイル stampora.bak と同じファイル"},
};

INSTANTIATE_TEST_SUITE_P(Corrections, Refusal, ::testing::ValuesIn(refusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& row) {
                             return std::string(row.param.name);
                         });

// Another program holding the file's write lock: the wait is told, ends
// after `longest` or when stopped, and nothing is written.
TEST_F(Append, ALockHeldElsewhereIsWaitedForAsLongAsToldThenNothingIsWritten)
{
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string before = readBytes(file());
    // Holds the corrections file's write lock from another process until it is destroyed at the
    // end of the test.
    const testing::LockHoldingProcess holder(file());
    ASSERT_TRUE(holder.locked());
    int told = 0;
    LockWaiting wait;
    wait.longest = std::chrono::seconds(1);
    // Called when the append finds the lock taken, with the path of the locked file.
    wait.waiting = [&](const fs::path& held) {
        EXPECT_EQ(held, file());
        ++told;
    };
    try {
        appendCorrections(dir.path(), forgottenClockOut(), wait);
        FAIL() << "written under another's lock";
    } catch (const CorrectionError& e) {
        // After waiting the full second the message names the file and how long it waited.
        EXPECT_TRUE(std::string(e.what()).starts_with(file().string() + ": 1 秒待っても")) << e.what();
    }
    // Told once for the whole wait, not once per retry.
    EXPECT_EQ(told, 1);
    wait.longest = std::chrono::seconds(60);
    // Stop asked to end at once: the append gives up long before the 60 seconds.
    wait.stop = [] { return true; };
    EXPECT_THROW(appendCorrections(dir.path(), forgottenClockOut(), wait), CorrectionError);
    // Neither refused append wrote anything.
    EXPECT_EQ(readBytes(file()), before);
}

// The decision is asked with the file as it stands under the lock; a
// refusal writes nothing.
TEST_F(Append, TheDecisionSeesTheFileUnderTheLockAndMayRefuse)
{
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string before = readBytes(file());
    std::size_t seen = 0;
    EXPECT_THROW(appendCorrections(dir.path(), forgottenClockOut(), {},
                                   [&](const CorrectionsFile& now) {
                                       seen = now.corrections.size();
                                       // A non-empty answer such as this one refuses the append.
                                       return std::string("いいえ");
                                   }),
                 CorrectionError);
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(readBytes(file()), before);
}

// Up to a day ahead is taken: a clock's minute in another zone, a shift
// put in the evening before.
TEST_F(Append, AStampUpToADayAheadIsTaken)
{
    CorrectionBatch batch = forgottenClockOut();
    // 24 hours and under one minute past madeAt, 10:15:30 on 2026-12-13: accepted, while 10:16 is
    // refused.
    batch.lines[0].stamp.stampedAt = "2026/12/14 10:15";
    // An empty text means batchProblem found nothing to refuse.
    EXPECT_EQ(batchProblem(batch), "");
    // The earliest minute of the accepted 1900 to 2099 range.
    batch.lines[0].stamp.stampedAt = "1900/01/01 00:00";
    EXPECT_EQ(batchProblem(batch), "");
}

TEST(AppendRefused, AFolderThatIsNotThere)
{
    const testing::TempDir dir;
    EXPECT_THROW(appendCorrections(dir / "gone", forgottenClockOut()), CorrectionError);
    // The refused append does not create the missing folder.
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

// In a child held to a file size a few bytes past the file's: the write
// fails with EFBIG part-way and must be cut back.
TEST_F(Append, AFailedWriteIsCutBackToTheLengthBefore)
{
    appendCorrections(dir.path(), forgottenClockOut());
    const std::string before = readBytes(file());
    // The limit is set in a forked child, so this test process keeps its own file size limit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ten bytes past the current length: the start of the next correction line fits, the rest
        // does not, so the write fails part-way.
        const rlimit limit{before.size() + 10, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        try {
            appendCorrections(dir.path(), forgottenClockOut());
        } catch (const CorrectionError& e) {
            const std::string what = e.what();
            ::_exit(what.find("書き込めません。何も書き込んでいません") != std::string::npos ? 0 : 4);
        }
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Fails if the child ended by a signal rather than by exiting.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The partial write was cut back to the length before: the file is byte for byte what it was.
    EXPECT_EQ(readBytes(file()), before);
    appendCorrections(dir.path(), forgottenClockOut());
    // Back at the old length, the next append chains on cleanly: no findings and two corrections.
    EXPECT_TRUE(read().findings.empty());
    EXPECT_EQ(read().corrections.size(), 2u);
}

TEST(CurrentLogin, NamesTheEffectiveUser)
{
    const std::string login = currentLogin();
    EXPECT_FALSE(login.empty());
    // The login holds no comma, quote, CR or LF, nothing that would need quoting or break a CSV
    // line.
    EXPECT_EQ(login.find_first_of(",\"\r\n"), std::string::npos);
}

} // namespace
} // namespace stampora::records
