// The corrections file through real power cuts: office writers
// (corrections_driver, the real appendCorrections) append changes of stamp
// through the fault file system while the power is cut at random; after
// each cut the file on the disk is read back against the writers' logs.
#include "tests/powercut/fault_fs.h"
#include "tests/powercut/record_check.h"
#include "records/corrections/corrections_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace stampora::powercut {
namespace {

namespace fs = std::filesystem;

std::string lastBytes(const fs::path& file)
{
    const std::string bytes = testing::readBytes(file);
    return bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 1500));
}

class CorrectionsPowerCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        const FuseSupport& support = fuseSupport();
        if (!support.missing.empty())
            GTEST_SKIP() << support.missing;
        ASSERT_EQ(support.broken, "");
        fs::create_directory(disk_);
        fs::create_directory(mnt_);
        testing::writeBytes(disk_ / "stampora.dat", "");
    }

    Child writer(int round, int number, long count)
    {
        const std::string name = "writer-" + std::to_string(round) + "-" + std::to_string(number);
        logs_.push_back(scratch_ / (name + ".log"));
        Child child({STAMPORA_CORRECTIONS_DRIVER, mnt_.string(), logs_.back().string(),
                     std::to_string(round), std::to_string(number), std::to_string(count)},
                    scratch_ / (name + ".err"));
        if (child.spawnError() != 0)
            throw std::runtime_error(std::string("cannot start a writer: ")
                                     + std::strerror(child.spawnError()));
        return child;
    }

    static int finish(Child& child)
    {
        const std::optional<int> status = child.wait(60s);
        if (!status) {
            child.kill();
            ADD_FAILURE() << "a writer did not end";
            return -1;
        }
        return exitCode(*status);
    }

    // What is wrong with the file on the disk, one a line, or "": an
    // acknowledged change not there whole, a change that was never tried, a
    // line whose 検査値 fails, a line that holds two writers' (one glued to
    // a torn piece). A torn piece may stand anywhere, reported unreadable.
    std::string problems() const
    {
        Ledger ledger;
        for (const fs::path& log : logs_)
            readLog(log, ledger);
        const records::CorrectionsFile file = records::readCorrections(disk_);
        std::string text;
        std::map<std::string, int> lines;
        for (const records::Correction& c : file.corrections)
            ++lines[c.reason];
        for (const std::string& number : ledger.acknowledged)
            if (lines[number] != 2)
                text += "acknowledged change " + number + " has " + std::to_string(lines[number])
                    + " of its 2 lines\n";
        for (const auto& [number, count] : lines)
            if (count > 2 || (count > 0 && !ledger.tried.count(number)))
                text += "change " + number + " has " + std::to_string(count) + " lines\n";
        using records::CorrectionFault;
        for (const records::CorrectionFinding& f : file.findings)
            if (f.fault == CorrectionFault::ChecksumMismatch || f.fault == CorrectionFault::WrongHeader
                || f.fault == CorrectionFault::NoCrLf
                || f.shown.find("writer ") != f.shown.rfind("writer "))
                text += records::findingText(f) + "\n";
        for (const std::string& failure : ledger.failures)
            if (failure.find("入出力エラーです") == std::string::npos)
                text += "a writer failed otherwise than with the cut's EIO: " + failure + "\n";
        return text;
    }

    const testing::TempDir scratch_;
    const fs::path disk_ = scratch_ / "disk";
    const fs::path mnt_ = scratch_ / "mnt";
    std::vector<fs::path> logs_;
};

// Rounds of two writers appending at once until the power is cut, at a
// random moment or right after a random write, each file keeping none, a
// prefix or a NUL run of what was not synced; the next round appends after
// whatever the cut left. The first round begins the file.
TEST_F(CorrectionsPowerCut, NoAcknowledgedChangeIsLostNorGluedToATornLine)
{
    const std::uint64_t seed = std::getenv("STAMPORA_POWERCUT_SEED")
        ? std::stoull(std::getenv("STAMPORA_POWERCUT_SEED"))
        : 20261213;
    std::cout << "power-cut seed " << seed << std::endl;
    std::mt19937_64 random(seed);
    std::string history;
    for (int round = 1; round <= 12; ++round) {
        std::vector<std::string> options{"--seed=" + std::to_string(random()),
                                         "--sync-delay-us=300"};
        const bool afterWrite = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const int when = std::uniform_int_distribution<int>(1, 60)(random);
        if (afterWrite)
            options.push_back("--cut-after-write=" + std::to_string(when));

        FaultFs fault(disk_, mnt_, options);
        ASSERT_TRUE(fault.ready()) << fault.errors();
        std::vector<Child> running;
        for (int w = 1; w <= 2; ++w)
            running.push_back(writer(round, w, 0));
        std::string report;
        if (afterWrite) {
            report = fault.waitFor("cut ");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(when));
            report = fault.cut();
        }
        ASSERT_NE(report, "") << "no cut in round " << round;
        for (Child& c : running)
            EXPECT_EQ(finish(c), 1) << "a writer did not stop at the cut";
        ASSERT_EQ(fault.unmount(), 0) << fault.errors();

        history += "round " + std::to_string(round) + ": " + report + "\n";
        const std::string found = problems();
        ASSERT_EQ(found, "") << "seed " << seed << ", round " << round << ":\n"
                             << "its last bytes: " << visible(lastBytes(disk_ / "stampora-corrections.csv"))
                             << "\n" << history;
    }
    EXPECT_TRUE(testing::readBytes(disk_ / "stampora.dat").empty());
}

} // namespace
} // namespace stampora::powercut
