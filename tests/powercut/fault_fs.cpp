/*
 * Starts and reaps the power-cut tests' helper processes and drives one mount of the fault file
 * system over two pipes. Child wraps posix_spawnp and polls waitpid. FaultFs runs the file system
 * program as a Child whose standard input and output are pipes: send writes commands to one, and
 * waitFor splits the other into lines kept in pending_. Any "cut " line that waitFor passes is
 * kept in cutReport_, so cut finds a cut that happened while something else was awaited.
 * fuseSupport probes once whether a mount works here.
 */
#include "tests/powercut/fault_fs.h"

#include "tests/support/temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp, so each child inherits this environment, including
// STAMPORA_POWERCUT_PARENT as set just before spawning.
extern char** environ;

namespace stampora::powercut {

namespace fs = std::filesystem;

Child::Child(const std::vector<std::string>& command, const fs::path& log, int input, int output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in order: standard error must be opened before the dup2 below can copy it
    // onto standard output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Names this process to the helper programs, which end with it.
    ::setenv("STAMPORA_POWERCUT_PARENT", std::to_string(::getpid()).c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Returns an errno value rather than setting errno; pid_ -1 then makes kill a no-op.
    spawnError_ = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError_ != 0)
        pid_ = -1;
}

// The moved-from Child gets pid -1, so its destructor kills nothing.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , spawnError_(other.spawnError_)
    , status_(other.status_)
{
}

std::optional<int> Child::wait(std::chrono::milliseconds limit)
{
    // A reaped status is cached: later calls return it again without calling waitpid.
    if (status_ || pid_ < 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            status_ = done == pid_ ? status : -1;
            pid_ = -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // WNOHANG plus a 2 ms sleep keeps the total wait within `limit`.
        std::this_thread::sleep_for(2ms);
    }
}

void Child::kill()
{
    if (pid_ < 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Blocks until the killed child is reaped, retrying on EINTR, so no zombie is left.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    pid_ = -1;
}

int exitCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // For example, a child ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

FaultFs::FaultFs(const fs::path& backing, const fs::path& mountpoint,
                 const std::vector<std::string>& options)
    : mountpoint_(mountpoint)
    , log_(mountpoint.parent_path() / (mountpoint.filename().string() + ".log"))
{
    int in[2];
    int out[2];
    // O_CLOEXEC keeps other children from inheriting these ends; the dup2 in the child clears the
    // flag on its copies.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::vector<std::string> command{STAMPORA_POWERCUT_FS, backing.string(), mountpoint.string()};
    command.insert(command.end(), options.begin(), options.end());
    // The parent closes the child's ends, so closing toFs_ gives the program end of input, and its
    // exit gives read an end of file.
    child_.emplace(command, log_, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    toFs_ = in[1];
    fromFs_ = out[0];
    // A write to a file system that has ended must fail, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Ready only if the spawn worked and "ready" arrived within 20 s.
    ready_ = child_->spawnError() == 0 && !waitFor("ready", 20s).empty();
}

std::string FaultFs::errors() const { return testing::readBytes(log_); }

void FaultFs::send(std::string_view command)
{
    const std::string line = std::string(command) + "\n";
    if (toFs_ >= 0 && ::write(toFs_, line.data(), line.size()) < 0) {
        // The file system has ended; waitFor reports that nothing came.
    }
}

std::string FaultFs::waitFor(std::string_view prefix, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A complete line already buffered is consumed before reading more; lines that match
        // neither prefix are dropped.
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (line.starts_with("cut "))
                cutReport_ = line;
            if (line.starts_with(prefix))
                return line;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (fromFs_ < 0 || left.count() <= 0)
            return {};
        pollfd wait{fromFs_, POLLIN, 0};
        // The poll timeout is the time left, so repeated reads stay within the deadline.
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[4096];
        const ssize_t n = ::read(fromFs_, buffer, sizeof buffer);
        // 0 means the program closed its output; further waits return empty at once because the
        // buffer holds no newline.
        if (n <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string FaultFs::cut()
{
    // A cut already reported is not requested again; with no report within 30 s this returns
    // empty.
    if (cutReport_.empty()) {
        send("cut");
        waitFor("cut ");
    }
    return cutReport_;
}

int FaultFs::unmount()
{
    // A second call, such as the destructor's after an explicit unmount, returns the stored code.
    if (!child_)
        return exitCode_;
    if (ready_) {
        // Root detaches directly; otherwise fusermount3 does a lazy, quiet unmount.
        if (::geteuid() == 0) {
            ::umount2(mountpoint_.c_str(), MNT_DETACH);
        } else {
            Child helper({"fusermount3", "-u", "-z", "-q", mountpoint_.string()}, log_);
            helper.wait(10s);
        }
    }
    // At the end of its input the file system ends even if the unmount did not reach it.
    if (toFs_ >= 0)
        ::close(toFs_);
    toFs_ = -1;
    const std::optional<int> status = child_->wait(10s);
    child_.reset(); // kills it if it is still running
    // A program still running after 10 s is killed by the reset above and reported as 128 +
    // SIGKILL.
    exitCode_ = status ? exitCode(*status) : 128 + SIGKILL;
    if (fromFs_ >= 0)
        ::close(fromFs_);
    fromFs_ = -1;
    return exitCode_;
}

const FuseSupport& fuseSupport()
{
    // A function-local static: the probe runs once, even when called from several threads.
    static const FuseSupport support = [] {
        FuseSupport found;
        const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            found.missing = std::string("FUSE is not available here: /dev/fuse: ")
                + std::strerror(errno);
            return found;
        }
        ::close(fd);
        const testing::TempDir dir;
        fs::create_directory(dir / "backing");
        fs::create_directory(dir / "mnt");
        FaultFs probe(dir / "backing", dir / "mnt", {});
        if (probe.ready())
            return found;
        // Unmounting first ends the program, so its error log is complete before it is read.
        probe.unmount();
        const std::string said = probe.errors();
        // Permission errors mean this machine forbids mounts (the test skips); anything else is a
        // setup failure.
        if (said.find("not permitted") != std::string::npos
            || said.find("Permission denied") != std::string::npos)
            found.missing = "FUSE may not be mounted here: " + said;
        else
            found.broken = "the fault file system did not mount: " + said;
        return found;
    }();
    return support;
}

} // namespace stampora::powercut
