// A folder's stamps against another's: a copy is found whatever order its
// lines stand in and whichever copies of it hold a stamp, and no folder is
// taken for a copy because its stamps are near another's.
#include "records/reading/folder_copies.h"
#include "tests/support/record_files.h"

#include <gtest/gtest.h>

#include <string>

namespace stampora::records {
namespace {

using testing::line;
using testing::writeBytes;

class FolderStampsTest : public ::testing::Test {
protected:
    testing::TempDir dir;

    // A folder of `dat`, `bak` and `bak1` (a copy left out when its bytes
    // are null), read with `numbers`, as its stamps.
    FolderStamps stampsOf(const std::string& name, const char* dat, const char* bak,
                          const char* bak1, NumberTable& numbers)
    {
        const std::filesystem::path folder = dir / name;
        std::filesystem::create_directory(folder);
        const char* bytes[] = {dat, bak, bak1};
        const char* files[] = {"stampora.dat", "stampora.bak", "stampora.bak1"};
        for (int i = 0; i < 3; ++i)
            if (bytes[i] != nullptr)
                writeBytes(folder / files[i], bytes[i]);
        return FolderStamps(readFolder(folder, numbers), numbers);
    }
    FolderStamps stampsOf(const std::string& name, const std::string& all, NumberTable& numbers)
    {
        return stampsOf(name, all.c_str(), all.c_str(), all.c_str(), numbers);
    }
};

const std::string a = line("305", "2003/02/15 08:59", "出勤");
const std::string b = line("305", "2003/02/15 17:30", "退勤");
const std::string c = line("0305", "2003/02/15 08:59", "出勤"); // another number as written
const std::string d = line("9", "1969/12/31 23:59", "出勤");    // before 1970: a negative day
const std::string e = line("9", "1970/01/01 00:00", "退勤");
const std::string none = line("", "", "");

TEST_F(FolderStampsTest, TheCopiesTogetherMakeTheFolder)
{
    NumberTable numbers;
    // Each copy lacks a stamp the others hold: the folder holds all four.
    const std::string ab = a + b;
    const std::string de = d + e;
    const std::string all = a + b + d + e;
    const FolderStamps usb = stampsOf("usb", (d + a).c_str(), (b + e).c_str(), nullptr, numbers);
    const FolderStamps live = stampsOf("live", (ab + d).c_str(), (de + a).c_str(),
                                       (e + b).c_str(), numbers);
    EXPECT_EQ(usb.size(), 4u);
    EXPECT_EQ(live.size(), 4u);
    EXPECT_TRUE(usb.within(live));
    EXPECT_TRUE(live.within(usb));
    EXPECT_TRUE(sameStamps(usb, stampsOf("whole", all, numbers)));
}

TEST_F(FolderStampsTest, CopyReadWithItsOwnNumbersIsStillFound)
{
    // As the window and check read each folder with a table of its own:
    // the same number as written is the same stamp at another index.
    NumberTable first;
    NumberTable second;
    second.add("1");
    second.add("0305");
    const FolderStamps live = stampsOf("live", e + a + b + d + c, first);
    const FolderStamps usb = stampsOf("usb", d + a + e, second);
    EXPECT_TRUE(usb.within(live));
    EXPECT_FALSE(live.within(usb));
    EXPECT_TRUE(sameStamps(live, usb));
}

TEST_F(FolderStampsTest, NearStampsAreNoCopy)
{
    NumberTable numbers;
    const FolderStamps live = stampsOf("live", a + b + d, numbers);
    const struct {
        const char* what;
        std::string bytes;
    } others[] = {
        {"a number written otherwise", c + b},
        {"a minute later", line("305", "2003/02/15 09:00", "出勤") + b},
        {"another kind", line("305", "2003/02/15 08:59", "外出") + b},
        {"another day", line("305", "2003/02/16 08:59", "出勤") + b},
        {"one stamp more", a + b + d + e},
        {"empty records only", none + none},
    };
    for (const auto& other : others) {
        const FolderStamps theirs = stampsOf(other.what, other.bytes, numbers);
        EXPECT_FALSE(theirs.within(live)) << other.what;
        EXPECT_EQ(sameStamps(theirs, live), std::string(other.what) == "one stamp more")
            << other.what;
    }
}

TEST_F(FolderStampsTest, EmptyRecordsAndRepeatsAreNotStamps)
{
    NumberTable numbers;
    const FolderStamps once = stampsOf("once", a + b, numbers);
    const FolderStamps repeated = stampsOf("repeated", none + b + a + none + a, numbers);
    EXPECT_EQ(repeated.size(), 2u);
    EXPECT_TRUE(once.within(repeated));
    EXPECT_TRUE(repeated.within(once));
    EXPECT_TRUE(stampsOf("nothing", none, numbers).empty());
    EXPECT_FALSE(stampsOf("nothing again", none, numbers).within(once));
}

} // namespace
} // namespace stampora::records
