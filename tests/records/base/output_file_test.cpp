/*
 * Tests two output guards against a fresh temporary folder. refuseRecordFile throws OutputError
 * when an output path reaches a record file of a given record folder, whatever its spelling,
 * through a linked folder, a symbolic or hard link, or as .bak1 before that copy exists.
 * ReplacingFile writes into a temporary file beside its target and replaces the target only on
 * commit. The Output fixture builds the folders and links every case starts from, and Refused runs
 * it once per RefuseCase, calling that case's make hook first. The replacement tests count the
 * folder's entries afterwards to show no temporary file is left, whether committed, dropped or
 * failed.
 */
#include "records/base/output_file.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace stampora::records {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

// A record folder holding .dat and .bak (no .bak1 yet), a folder beside it,
// and a link to the record folder.
class Output : public ::testing::Test {
protected:
    // Removed with everything in it when the fixture ends; records and elsewhere are built from it
    // before SetUp runs.
    testing::TempDir dir;
    // The only folder passed as a record folder in the refusal cases.
    fs::path records = dir / "records";
    // A sibling folder that holds outputs, and links planted by the cases.
    fs::path elsewhere = dir / "elsewhere";

    void SetUp() override
    {
        fs::create_directory(records);
        fs::create_directory(elsewhere);
        writeBytes(records / "stampora.dat", testing::line("1", "2003/02/15 08:00", "出勤"));
        writeBytes(records / "stampora.bak", testing::line("1", "2003/02/15 08:00", "出勤"));
        // Through this link a path can reach stampora.dat without its text ever naming the records
        // folder.
        fs::create_directory_symlink(records, dir / "records-link");
    }
};

struct RefuseCase {
    std::string name;
    // Runs on the test's folder before the check, to plant a link; nothing for the cases that need
    // only the fixture.
    void (*make)(const fs::path& dir);
    std::string output; // relative to the test's folder
};

class Refused : public Output, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(Refused, OutputNamingARecordFile)
{
    GetParam().make(dir.path());
    // Only records is given, so each refusal must come from where the path leads and not from its
    // file name alone.
    EXPECT_THROW(refuseRecordFile(dir / GetParam().output, {records}), OutputError);
}

void nothing(const fs::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Paths, Refused,
    ::testing::Values(
        RefuseCase{"by_name", nothing, "records/stampora.dat"},
        RefuseCase{"other_spelling", nothing, "elsewhere/../records/./stampora.bak"},
        RefuseCase{"through_a_linked_folder", nothing, "records-link/stampora.dat"},
        RefuseCase{"copy_not_there_yet", nothing, "records/stampora.bak1"},
        RefuseCase{"symbolic_link_to_it",
                   [](const fs::path& d) {
                       // A symbolic link under an ordinary export name: only following it shows
                       // that it leads to .dat.
                       fs::create_symlink(d / "records/stampora.dat", d / "elsewhere/march.csv");
                   },
                   "elsewhere/march.csv"},
        RefuseCase{"hard_link_to_it",
                   [](const fs::path& d) {
                       // A hard link has no target to follow; .bak and march.xlsx are one file,
                       // and only the file's identity shows that.
                       fs::create_hard_link(d / "records/stampora.bak", d / "elsewhere/march.xlsx");
                   },
                   "elsewhere/march.xlsx"}),
    [](const ::testing::TestParamInfo<RefuseCase>& row) { return row.param.name; });

TEST_F(Output, OtherFilesAreAllowedEvenInTheRecordFolder)
{
    // An unrelated file in the record folder is allowed, and so is a name that merely begins like
    // a record file.
    EXPECT_NO_THROW(refuseRecordFile(records / "march.xlsx", {records}));
    EXPECT_NO_THROW(refuseRecordFile(elsewhere / "stampora.dat.csv", {records}));
    // A record file of a folder not given is just a file.
    EXPECT_NO_THROW(refuseRecordFile(records / "stampora.dat", {elsewhere}));
}

TEST_F(Output, ReplacesTheTargetOnlyOnCommit)
{
    const fs::path target = elsewhere / "march.csv";
    writeBytes(target, "old");
    {
        ReplacingFile file(target);
        file.write("new");
        // Until commit the target keeps its old bytes, though "new" has already been written.
        EXPECT_EQ(readBytes(target), "old");
        // The temporary file sits in the target's own folder, not in a shared temporary location.
        EXPECT_EQ(file.temporaryPath().parent_path(), elsewhere);
        file.commit();
    }
    EXPECT_EQ(readBytes(target), "new");
    // One entry, march.csv itself: the commit left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

TEST_F(Output, WithoutCommitNothingIsLeft)
{
    const fs::path target = elsewhere / "march.csv";
    writeBytes(target, "old");
    {
        ReplacingFile file(target);
        file.write("half");
    }
    EXPECT_EQ(readBytes(target), "old");
    // Leaving the scope without commit drops the temporary file and keeps the target as it was.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

TEST_F(Output, CommittedFileHasTheUsualMode)
{
    // With umask 022, a file made with mode 0666 comes out 0644, owner read and write, read for
    // group and others, which is what the check below expects.
    const mode_t old = ::umask(022);
    {
        ReplacingFile file(elsewhere / "march.csv");
        file.commit();
    }
    ::umask(old);
    EXPECT_EQ(fs::status(elsewhere / "march.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                  | fs::perms::others_read);
}

TEST_F(Output, FailuresNameTheTarget)
{
    try {
        // The constructor itself throws when the target's folder does not exist, before anything
        // is written.
        ReplacingFile file(dir / "no-such-folder" / "march.csv");
        FAIL() << "no error";
    } catch (const OutputError& e) {
        // The message carries the target's path, here its last two parts.
        EXPECT_NE(std::string(e.what()).find("no-such-folder/march.csv"), std::string::npos);
    }
    // A folder in the target's place: written, but it cannot be replaced.
    fs::create_directory(elsewhere / "march.csv");
    ReplacingFile file(elsewhere / "march.csv");
    file.write("x");
    EXPECT_THROW(file.commit(), OutputError);
    // The failed commit still removed its temporary file; only the folder in the target's place
    // remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

} // namespace
} // namespace stampora::records
