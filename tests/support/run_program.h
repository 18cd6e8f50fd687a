#pragma once

// Runs a program as a user would, and gives its exit status and output.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora::testing {

struct ProgramResult {
    int startError = 0; // errno when the program could not be started at all
    int status = -1;    // the exit status; 128 + the signal when killed
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path folder = {};          // working folder; the test's own when empty
    std::optional<rlim_t> fileSizeLimit = {};   // RLIMIT_FSIZE, in bytes
    std::optional<rlim_t> memoryLimit = {};     // RLIMIT_AS, in bytes
    std::optional<rlim_t> openFileLimit = {};   // RLIMIT_NOFILE
    std::filesystem::path standardOutput = {};  // a file instead of the captured output
};

// The program is looked up on the PATH unless its name holds a slash.
inline ProgramResult runProgram(const std::vector<std::string>& args, const RunOptions& options = {})
{
    int out[2];
    int err[2];
    // Closed by a successful exec; otherwise the child sends its errno here.
    int start[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe2(start, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (!options.standardOutput.empty()) {
            const int fd = ::open(options.standardOutput.c_str(), O_WRONLY);
            if (fd < 0 || ::dup2(fd, 1) < 0)
                ::_exit(121);
        }
        ::close(out[0]);
        ::close(err[0]);
        ::close(out[1]);
        ::close(err[1]);
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0)
            ::_exit(120);
        if (options.fileSizeLimit) {
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.memoryLimit) {
            const rlimit limit{*options.memoryLimit, *options.memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (options.openFileLimit) {
            const rlimit limit{*options.openFileLimit, *options.openFileLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t sent = ::write(start[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(start[1]);
    ProgramResult result;
    if (::read(start[0], &result.startError, sizeof result.startError)
        != static_cast<ssize_t>(sizeof result.startError))
        result.startError = 0;
    ::close(start[0]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace stampora::testing
