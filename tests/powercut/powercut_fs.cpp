// A file system that forgets at a power cut what a real disk may forget.
//
// It passes every call through to a backing folder, which therefore holds the
// live state, and keeps beside it in memory what is durable:
//   - a file's data: its bytes as of its last fsync or fdatasync, and every
//     write and truncation since then, in order;
//   - a file's name: durable once its folder has been synced (fsync of the
//     folder), or if it was there when the file system was mounted.
// A power cut rewrites the backing folder to the durable state: a file whose
// name is not durable goes; any other file gets its synced bytes and, chosen
// per file, none of the later changes, a prefix of them (a torn write), or
// all of them with their bytes turned to NUL (the file's length reached the
// disk, its data did not). After the cut every call fails with EIO; "power
// returns" when the test unmounts and mounts the backing folder again.
//
//   powercut_fs BACKING MOUNTPOINT [--seed=N] [--cut-after-write=N]
//               [--tear=random|drop|nul|keep:K] [--lie]
//               [--hold-folder-sync-after-create=NAME] [--sync-delay-us=N]
//
// --cut-after-write=N cuts right after the N-th write reaches the file system.
// --tear fixes the choice for every file; keep:K keeps K bytes of the later
// writes, keep:-K all but the last K. --lie acknowledges every sync and makes
// nothing durable, to show that the checks notice. --hold-folder-sync-after-
// create delays the folder sync of whoever creates NAME: the next opening of
// NAME's folder waits until "release" or a cut. It waits at the opening, not
// in the sync itself, because the kernel holds the folder's lock through a
// sync and would make every other sync of the folder wait as well.
// --sync-delay-us=N makes every sync take N µs, as a disk's would, so that a
// cut at a random moment may find syncs under way.
//
// Standard input takes commands, one a line: "cut" and "release". Standard
// output reports "ready" once mounted, "held" when the creator is held, and
// "cut ..." with what each file kept. At the end of standard input, or at the
// end of the process that started it, it unmounts and exits.
#define FUSE_USE_VERSION 312
#include <fuse.h>
#include <fuse_lowlevel.h>

#include "tests/powercut/end_with_parent.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Tear { Random, Drop, Nul, Keep };

struct Options {
    std::string backing;
    std::string mountpoint;
    std::uint64_t seed = 1;
    long cutAfterWrite = 0; // 0: no cut of its own
    Tear tear = Tear::Random;
    long keep = 0;          // for Tear::Keep; negative: all but that many
    bool lie = false;
    std::string holdAfterCreate;
    long syncDelayUs = 0;
};

// A change since the file's last sync: a write, or a truncation to `offset`.
struct Change {
    bool truncation = false;
    off_t offset = 0;
    std::string bytes;

    // What the change costs of a torn prefix: its bytes, or 1 for a truncation.
    std::size_t cost() const { return truncation ? 1 : bytes.size(); }
};

struct File {
    std::string synced;           // the data as of the last sync
    std::vector<Change> changes;  // everything since, in order
};

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool powered = true;
    std::map<std::string, File> files;  // by path below the mount, "/name"
    std::set<std::string> durableNames;
    long writes = 0;
    std::string holdFolder; // the folder whose next opening waits, once armed
    bool released = false;
    bool ending = false;
    std::mt19937_64 random;
};

Options options;
// Never destroyed: the control thread may still use it while the process ends.
State& state = *new State;
std::mutex outputMutex;

void report(const std::string& line)
{
    const std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

std::string backing(const char* path) { return options.backing + path; }

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

void apply(std::string& data, const Change& change, std::size_t bytes, bool nul)
{
    const auto at = static_cast<std::size_t>(change.offset);
    if (change.truncation) {
        data.resize(at, '\0');
        return;
    }
    const std::size_t n = std::min(bytes, change.bytes.size());
    if (data.size() < at + n)
        data.resize(at + n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        data[at + i] = nul ? '\0' : change.bytes[i];
}

std::string syncedAfterAll(const File& file)
{
    std::string data = file.synced;
    for (const Change& change : file.changes)
        apply(data, change, change.bytes.size(), false);
    return data;
}

// The file's data after a power cut, and a word on what it kept.
std::string afterCut(const File& file, std::string& said)
{
    std::size_t total = 0;
    for (const Change& change : file.changes)
        total += change.cost();
    if (total == 0) {
        said = "synced";
        return file.synced;
    }

    Tear tear = options.tear;
    if (tear == Tear::Random) {
        constexpr Tear kinds[] = {Tear::Drop, Tear::Keep, Tear::Nul};
        tear = kinds[std::uniform_int_distribution<int>(0, 2)(state.random)];
    }
    std::string data = file.synced;
    switch (tear) {
    case Tear::Random:
    case Tear::Drop:
        said = "drop";
        return data;
    case Tear::Nul:
        for (const Change& change : file.changes)
            apply(data, change, change.bytes.size(), true);
        said = "nul";
        return data;
    case Tear::Keep:
        break;
    }
    std::size_t budget = 0;
    if (options.tear == Tear::Random)
        budget = std::uniform_int_distribution<std::size_t>(0, total)(state.random);
    else if (options.keep >= 0)
        budget = std::min(total, static_cast<std::size_t>(options.keep));
    else
        budget = total - std::min(total, static_cast<std::size_t>(-options.keep));
    said = "keep " + std::to_string(budget) + "/" + std::to_string(total);
    for (const Change& change : file.changes) {
        if (budget == 0)
            break;
        const std::size_t used = std::min(budget, change.cost());
        apply(data, change, used, false);
        budget -= used;
    }
    return data;
}

bool writeWholeFile(const std::string& path, const std::string& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

// The power cut. Called with the state's mutex held.
void cut(const char* why)
{
    if (!state.powered)
        return;
    state.powered = false;
    std::string line = std::string("cut ") + why;
    for (const auto& [path, file] : state.files) {
        std::string said;
        const std::string data = afterCut(file, said);
        if (state.durableNames.count(path) == 0) {
            said = "name lost";
            if (::unlink(backing(path.c_str()).c_str()) != 0)
                said += " (unlink: " + std::string(std::strerror(errno)) + ")";
        } else if (!writeWholeFile(backing(path.c_str()), data)) {
            said += " (rewrite: " + std::string(std::strerror(errno)) + ")";
        }
        line += " " + path.substr(1) + ":" + said;
    }
    state.wake.notify_all();
    report(line);
}

// A sync: it takes its time, as a disk's does, and then makes durable
// what `keep` makes durable, unless the file system lies.
template <class Keep>
int sync(Keep keep)
{
    if (options.syncDelayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(options.syncDelayUs));
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    if (!options.lie)
        keep();
    return 0;
}

// Every file already in the backing folder was there before "power" came
// back: its name and its bytes are durable.
bool loadBacking()
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(options.backing, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const std::string path = "/" + fs::relative(it->path(), options.backing).string();
        File file;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            file.synced.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        if (n < 0)
            return false;
        state.files[path] = std::move(file);
        state.durableNames.insert(path);
    }
    return !error;
}

void* fsInit(fuse_conn_info*, fuse_config* config)
{
    // Nothing cached in the kernel: after a cut every call must reach here
    // and fail.
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->attr_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    return nullptr;
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const int result = fi != nullptr ? ::fstat(static_cast<int>(fi->fh), st)
                                     : ::lstat(backing(path).c_str(), st);
    return result == 0 ? 0 : -errno;
}

fuse_session* session = nullptr;

int fsOpendir(const char* path, fuse_file_info*)
{
    std::unique_lock lock(state.mutex);
    if (state.powered && !state.holdFolder.empty() && state.holdFolder == path) {
        state.holdFolder.clear();
        report("held");
        // Also ends when the file system does: nothing else would wake it then.
        while (!state.released && state.powered && !state.ending
               && !(session != nullptr && fuse_session_exited(session)))
            state.wake.wait_for(lock, std::chrono::milliseconds(100));
    }
    return state.powered && !state.ending ? 0 : -EIO;
}

int fsReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    DIR* dir = ::opendir(backing(path).c_str());
    if (dir == nullptr)
        return -errno;
    while (const dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(dir);
    return 0;
}

int fsReleasedir(const char*, fuse_file_info*) { return 0; }

int fsFsyncdir(const char* path, int, fuse_file_info*)
{
    return sync([folder = std::string(path)] {
        for (const auto& [file, data] : state.files)
            if (parentOf(file) == folder)
                state.durableNames.insert(file);
    });
}

// Called with the mutex held: a truncation on open is a change like any other.
int truncateOnOpen(const char* path, int fd, int flags)
{
    if ((flags & O_TRUNC) == 0 || (flags & O_ACCMODE) == O_RDONLY)
        return 0;
    if (::ftruncate(fd, 0) != 0)
        return -errno;
    state.files[path].changes.push_back({true, 0, {}});
    return 0;
}

// The backing file is opened without O_APPEND: writes say where they go.
int backingFlags(int flags) { return flags & ~(O_APPEND | O_CREAT | O_EXCL | O_TRUNC); }

int fsOpen(const char* path, fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const int fd = ::open(backing(path).c_str(), backingFlags(fi->flags) | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (const int error = truncateOnOpen(path, fd, fi->flags)) {
        ::close(fd);
        return error;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int fsCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const std::string file = backing(path);
    int fd = ::open(file.c_str(), backingFlags(fi->flags) | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST && (fi->flags & O_EXCL) == 0)
        fd = ::open(file.c_str(), backingFlags(fi->flags) | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (created) {
        // A new file: nothing of it is durable, not even its name.
        state.files[path] = File{};
        if (!options.holdAfterCreate.empty()
            && fs::path(path).filename() == options.holdAfterCreate)
            state.holdFolder = parentOf(path);
    } else if (const int error = truncateOnOpen(path, fd, fi->flags)) {
        ::close(fd);
        return error;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int fsRead(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n >= 0 ? static_cast<int>(n) : -errno;
}

int fsWrite(const char* path, const char* bytes, std::size_t size, off_t offset,
            fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const int fd = static_cast<int>(fi->fh);
    if ((fi->flags & O_APPEND) != 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return -errno;
        offset = st.st_size;
    }
    const ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0)
        return -errno;
    state.files[path].changes.push_back(
        {false, offset, std::string(bytes, static_cast<std::size_t>(n))});
    ++state.writes;
    if (state.writes == options.cutAfterWrite) {
        const std::string why = "after write " + std::to_string(state.writes);
        cut(why.c_str());
    }
    return static_cast<int>(n);
}

int fsTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    const std::lock_guard lock(state.mutex);
    if (!state.powered)
        return -EIO;
    const int result = fi != nullptr ? ::ftruncate(static_cast<int>(fi->fh), size)
                                     : ::truncate(backing(path).c_str(), size);
    if (result != 0)
        return -errno;
    state.files[path].changes.push_back({true, size, {}});
    return 0;
}

int fsFsync(const char* path, int, fuse_file_info*)
{
    return sync([path] {
        File& file = state.files[path];
        file.synced = syncedAfterAll(file);
        file.changes.clear();
    });
}

int fsFlush(const char*, fuse_file_info*)
{
    const std::lock_guard lock(state.mutex);
    return state.powered ? 0 : -EIO;
}

int fsRelease(const char*, fuse_file_info* fi)
{
    ::close(static_cast<int>(fi->fh));
    return 0;
}

// Reads commands until standard input ends, then ends the file system.
void control()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::lock_guard lock(state.mutex);
        if (line == "cut") {
            cut("on request");
        } else if (line == "release") {
            state.released = true;
            state.wake.notify_all();
        } else {
            std::fprintf(stderr, "powercut_fs: unknown command: %s\n", line.c_str());
        }
    }
    {
        const std::lock_guard lock(state.mutex);
        state.ending = true;
        state.wake.notify_all();
    }
    // The main thread is the only one that takes signals: its loop ends.
    ::kill(::getpid(), SIGTERM);
}

bool number(std::string_view text, long& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parse(int argc, char** argv)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view name) {
            return arg.substr(name.size());
        };
        long n = 0;
        if (arg.starts_with("--seed=")) {
            const std::string_view v = value("--seed=");
            const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), options.seed);
            if (error != std::errc() || end != v.data() + v.size())
                return false;
        } else if (arg.starts_with("--cut-after-write=") && number(value("--cut-after-write="), n)) {
            options.cutAfterWrite = n;
        } else if (arg == "--tear=random") {
            options.tear = Tear::Random;
        } else if (arg == "--tear=drop") {
            options.tear = Tear::Drop;
        } else if (arg == "--tear=nul") {
            options.tear = Tear::Nul;
        } else if (arg.starts_with("--tear=keep:") && number(value("--tear=keep:"), n)) {
            options.tear = Tear::Keep;
            options.keep = n;
        } else if (arg == "--lie") {
            options.lie = true;
        } else if (arg.starts_with("--hold-folder-sync-after-create=")) {
            options.holdAfterCreate = value("--hold-folder-sync-after-create=");
        } else if (arg.starts_with("--sync-delay-us=") && number(value("--sync-delay-us="), n)) {
            options.syncDelayUs = n;
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2)
        return false;
    std::error_code error;
    options.backing = fs::canonical(positional[0], error).string();
    options.mountpoint = positional[1];
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    // Never outlive the test that started it. Its end is signalled with
    // SIGTERM, which waits until the handlers that unmount are in place.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int end : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, end);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    if (!stampora::powercut::endWithParent(SIGTERM))
        return 1;

    if (!parse(argc, argv)) {
        std::fprintf(stderr,
                     "usage: %s BACKING MOUNTPOINT [--seed=N] [--cut-after-write=N]\n"
                     "       [--tear=random|drop|nul|keep:K] [--lie]\n"
                     "       [--hold-folder-sync-after-create=NAME] [--sync-delay-us=N]\n",
                     argv[0]);
        return 2;
    }
    state.random.seed(options.seed);
    if (!loadBacking()) {
        std::fprintf(stderr, "powercut_fs: cannot read %s: %s\n", options.backing.c_str(),
                     std::strerror(errno));
        return 2;
    }

    fuse_operations operations{};
    operations.init = fsInit;
    operations.getattr = fsGetattr;
    operations.opendir = fsOpendir;
    operations.readdir = fsReaddir;
    operations.releasedir = fsReleasedir;
    operations.fsyncdir = fsFsyncdir;
    operations.open = fsOpen;
    operations.create = fsCreate;
    operations.read = fsRead;
    operations.write = fsWrite;
    operations.truncate = fsTruncate;
    operations.fsync = fsFsync;
    operations.flush = fsFlush;
    operations.release = fsRelease;
    // No lock method: the kernel keeps POSIX locks itself, which is exact
    // for processes sharing this one mount.

    // auto_unmount: a helper unmounts even if this process is killed.
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    const char* const fuseArgs[] = {argv[0], "-o", "auto_unmount,fsname=powercut,subtype=powercut"};
    for (const char* arg : fuseArgs)
        fuse_opt_add_arg(&args, arg);
    fuse* fuse = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (fuse == nullptr) {
        fuse_opt_free_args(&args);
        return 3;
    }
    if (fuse_mount(fuse, options.mountpoint.c_str()) != 0) {
        fuse_destroy(fuse);
        fuse_opt_free_args(&args);
        return 3;
    }
    {
        const std::lock_guard lock(state.mutex);
        session = fuse_get_session(fuse);
    }
    fuse_set_signal_handlers(session);

    // The control thread takes no signals, so SIGTERM ends the loop below.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::thread(control).detach();
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);

    report("ready");
    fuse_loop_config* loop = fuse_loop_cfg_create();
    const int result = fuse_loop_mt(fuse, loop);
    fuse_loop_cfg_destroy(loop);

    // The control thread's SIGTERM at the end of its input may come after
    // the loop has ended: blocked in every thread, it stays pending.
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    fuse_remove_signal_handlers(session);
    fuse_unmount(fuse);
    fuse_destroy(fuse);
    fuse_opt_free_args(&args);
    return result == 0 || result == SIGTERM ? 0 : 4;
}
