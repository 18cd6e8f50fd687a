// Record latency: RecordJournal::append against the least any durable append
// to the three files must cost, i.e. each file opened for appending, written,
// fdatasync'ed and closed and its folder fsync'ed, with no lock, no length
// check, no look at the last byte and no encoding. A second baseline leaves
// out the folder's sync, to show what that sync costs. All run on the same
// disk, in sibling folders, taking turns within each run so that the disk's
// own drift falls on all alike.
//
//   stampora_bench_record [--runs R] [--appends N] [--dir FOLDER]
//
// FOLDER (default: the current one) must lie on the disk to be measured; a
// memory file system there is reported, since its syncs cost nothing.
#include "bench/figures.h"
#include "bench/options.h"
#include "core/record_journal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using stampora::bench::die;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const stampora::StampRecord sample{"305", "2003/02/15 08:59", "出勤"};

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        die("baseline folder sync failed", folder.string() + ": " + std::strerror(errno));
}

void baselineAppend(const fs::path& folder, std::string_view line, bool withFolderSync)
{
    for (const std::string_view name : stampora::recordFileNames) {
        const fs::path path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())
            || ::fdatasync(fd) != 0 || ::close(fd) != 0)
            die("baseline append failed", path.string() + ": " + std::strerror(errno));
        if (withFolderSync)
            syncFolder(folder);
    }
}

// Microseconds per append, over `appends` appends.
template <typename Append>
double timeAppends(int appends, Append append)
{
    const auto start = Clock::now();
    for (int i = 0; i < appends; ++i)
        append();
    const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
    return elapsed.count() / appends;
}

const char* fileSystemName(const fs::path& folder, bool& inMemory)
{
    struct statfs info {};
    inMemory = false;
    if (::statfs(folder.c_str(), &info) != 0)
        return "unknown";
    switch (info.f_type) {
    case TMPFS_MAGIC: inMemory = true; return "tmpfs";
    case RAMFS_MAGIC: inMemory = true; return "ramfs";
    case EXT4_SUPER_MAGIC: return "ext2/3/4";
    case XFS_SUPER_MAGIC: return "xfs";
    case BTRFS_SUPER_MAGIC: return "btrfs";
    case OVERLAYFS_SUPER_MAGIC: return "overlay";
    case NFS_SUPER_MAGIC: return "nfs";
    default: return "other";
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    int appends = 200;
    fs::path parent = ".";
    stampora::bench::programName = "stampora_bench_record";
    stampora::bench::readOptions(argc, argv, {{"--runs", &runs}, {"--appends", &appends}}, parent);

    const fs::path scratch = stampora::bench::scratchFolder(parent);
    const fs::path journalFolder = scratch / "journal";
    const fs::path baselineFolder = scratch / "baseline";
    const fs::path dataOnlyFolder = scratch / "data-only";
    fs::create_directory(journalFolder);
    fs::create_directory(baselineFolder);
    fs::create_directory(dataOnlyFolder);

    bool inMemory = false;
    const char* fileSystem = fileSystemName(scratch, inMemory);
    std::printf("record latency: %d runs of %d appends to 3 files in %s (%s)\n", runs, appends,
                scratch.c_str(), fileSystem);
    if (inMemory)
        std::printf("warning: a memory file system; its syncs cost nothing, so this is no "
                    "measure of a disk\n");

    const stampora::RecordJournal journal(journalFolder);
    const std::string line = stampora::recordLine(sample);
    const auto journalAppend = [&] { journal.append(sample); };
    const auto baselineOnce = [&] { baselineAppend(baselineFolder, line, true); };
    const auto dataOnlyOnce = [&] { baselineAppend(dataOnlyFolder, line, false); };
    // Warm-up: each creates its files here, outside the timing.
    journalAppend();
    baselineOnce();
    dataOnlyOnce();

    std::vector<double> journalTimes;
    std::vector<double> baselineTimes;
    std::vector<double> dataOnlyTimes;
    std::vector<double> ratios;
    try {
        for (int run = 0; run < runs; ++run) {
            double j = 0.0;
            double b = 0.0;
            double d = 0.0;
            // Rotating which goes first keeps a trend of the disk from
            // favouring any of them.
            switch (run % 3) {
            case 0:
                j = timeAppends(appends, journalAppend);
                b = timeAppends(appends, baselineOnce);
                d = timeAppends(appends, dataOnlyOnce);
                break;
            case 1:
                b = timeAppends(appends, baselineOnce);
                d = timeAppends(appends, dataOnlyOnce);
                j = timeAppends(appends, journalAppend);
                break;
            default:
                d = timeAppends(appends, dataOnlyOnce);
                j = timeAppends(appends, journalAppend);
                b = timeAppends(appends, baselineOnce);
                break;
            }
            journalTimes.push_back(j);
            baselineTimes.push_back(b);
            dataOnlyTimes.push_back(d);
            ratios.push_back(j / b);
            std::printf("  run %d: append %8.1f us   baseline %8.1f us   ratio %.3fx   "
                        "(no folder sync %8.1f us)\n",
                        run + 1, j, b, j / b, d);
        }
    } catch (const std::system_error& e) {
        die("the journal failed", e.what());
    }

    std::printf("median of %d runs, per record (3 files):\n", runs);
    stampora::bench::printFigure("RecordJournal::append", "us", journalTimes, baselineTimes, 1.2);
    std::printf("median of the runs' own ratios: %.3fx\n", stampora::bench::median(ratios));
    std::printf("the same baseline without the folder syncs: %.1f us; the folder syncs add "
                "%.1f us to every record\n",
                stampora::bench::median(dataOnlyTimes),
                stampora::bench::median(baselineTimes) - stampora::bench::median(dataOnlyTimes));

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
