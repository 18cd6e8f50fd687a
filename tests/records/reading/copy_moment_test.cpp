// The copies read as they were at one moment: each read cut to its length
// then, and the lengths taken together.
#include "core/record_journal.h"
#include "records/reading/copy_moment.h"
#include "records/reading/file_reading.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

const std::string at = "2003/02/15 08:59";
const std::string reference = line("1", at, "出勤") + line("22", at, "退勤") + line("333", at, "外出");

// Every length of every file: what the cut reading stands for is the
// file's first bytes, told against the reference as readWhole tells it.
TEST(CutReading, StandsForTheFilesFirstBytesAtEveryLength)
{
    const std::size_t second = line("1", at, "出勤").size();
    const std::vector<std::string> files{
        reference,
        reference + line("4", at, "出勤"),
        reference.substr(0, second + 5) + "9" + reference.substr(second + 6),
        "x" + reference,
        reference.substr(0, second + 3),
    };
    testing::TempDir dir;
    const std::filesystem::path file = dir / "stampora.bak";
    for (const std::string& bytes : files) {
        writeBytes(file, bytes);
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            SCOPED_TRACE(bytes.substr(0, length));
            const std::string first = bytes.substr(0, length);
            FileBytes kept;
            const FileReading got = readWhole(file, kept, reference, {}, length);
            if (first == reference) {
                EXPECT_EQ(got.result, ReadResult::SameAsReference);
                continue;
            }
            ASSERT_EQ(got.result, ReadResult::Bytes);
            ASSERT_LE(got.offset, reference.size());
            EXPECT_TRUE(got.offset == 0 || reference[got.offset - 1] == '\n');
            EXPECT_EQ(reference.substr(0, got.offset) + std::string(kept.view()), first);

            FileBytes alone;
            readWhole(file, alone, {}, {}, length);
            EXPECT_EQ(std::string(alone.view()), first);
        }
    }
}

// Lengths that differ and stay so are a real difference: given as they
// are, a missing copy as wholeCopy.
TEST(CopyLengths, DifferenceThatStaysIsGivenAsItIs)
{
    testing::TempDir dir;
    testing::writeCopies(dir.path(), {reference, reference.substr(0, 10), std::nullopt});
    const std::array<std::size_t, 3> lengths = copyLengths(dir.path(), {});
    EXPECT_EQ(lengths, (std::array<std::size_t, 3>{reference.size(), 10, wholeCopy}));
}

} // namespace
} // namespace stampora::records
