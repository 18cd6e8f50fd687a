#pragma once

// The tests' side of the fault file system and of the clocks: processes that
// are always ended and mounts that are always unmounted, even when a test
// fails half-way.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace stampora::powercut {

using namespace std::chrono_literals;

// A child process, killed (by its pid) if it is still running when dropped.
class Child {
public:
    // Standard input from `input` (-1: /dev/null), standard output to
    // `output` (-1: the file `log`), standard error to the file `log`.
    Child(const std::vector<std::string>& command, const std::filesystem::path& log,
          int input = -1, int output = -1);
    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    ~Child() { kill(); }

    int spawnError() const { return spawnError_; }
    // Its exit status as waitpid gives it, or nothing if it is still
    // running after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);
    void kill();

private:
    pid_t pid_ = -1;
    int spawnError_ = 0;
    std::optional<int> status_;
};

// Exit code of a status from Child::wait; 128 + the signal that ended it.
int exitCode(int status);

// One mount of the fault file system over `backing`; options as the file
// system's program takes them. Unmounted when dropped.
class FaultFs {
public:
    FaultFs(const std::filesystem::path& backing, const std::filesystem::path& mountpoint,
            const std::vector<std::string>& options);
    FaultFs(const FaultFs&) = delete;
    FaultFs& operator=(const FaultFs&) = delete;
    ~FaultFs() { unmount(); }

    bool ready() const { return ready_; }
    // What the file system said on standard error (why it did not mount).
    std::string errors() const;

    // Cuts the power now; its report ("cut on request name:kept ...").
    std::string cut();
    // Waits for a report starting with `prefix` ("held", "cut "); empty if
    // none came within `limit`.
    std::string waitFor(std::string_view prefix, std::chrono::milliseconds limit = 30s);
    void send(std::string_view command);

    // Unmounts (lazily: whatever still holds a file open keeps it until it
    // lets go) and waits for the program to end; its exit code.
    int unmount();

private:
    std::filesystem::path mountpoint_;
    std::filesystem::path log_;
    int toFs_ = -1;
    int fromFs_ = -1;
    std::optional<Child> child_;
    bool ready_ = false;
    std::string pending_;
    std::string cutReport_;
    int exitCode_ = -1;
};

// Whether the fault file system can be mounted here, found once.
struct FuseSupport {
    std::string missing; // why not, where this machine cannot mount it at all
    std::string broken;  // a failure of the setup (a missing program, a bug)
};
const FuseSupport& fuseSupport();

} // namespace stampora::powercut
