/*
 * Keeps up to eight temporary file names in fixed slots, which a handler for SIGINT, SIGTERM and
 * SIGHUP unlinks before handing the signal on. makeRemovedOnSignal creates a file and fills a
 * slot, and forgetRemovedOnSignal empties it, both under the mutex with the ending signals
 * blocked. The handler goes in when the first slot fills, and the previous actions come back when
 * the last one empties.
 */
#include "records/base/signal_removal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace stampora::records {
namespace {

constexpr std::array<int, 3> endingSignals{SIGINT, SIGTERM, SIGHUP};

// Kept in place before any signal can need it: the handler may only read.
struct Slot {
    // Atomic because the handler, perhaps on another thread, reads it without the mutex; it is set
    // true only after `path` is complete.
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
std::array<Slot, 8> slots;

std::mutex changing;
int kept = 0;
std::array<struct sigaction, 3> previous{};
std::array<bool, 3> handled{};

void removeAndEnd(int signal)
{
    // Saved and restored because unlink may change errno under the code the signal interrupted.
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        if (endingSignals[i] != signal)
            continue;
        // What the signal did before: for most programs the default, which
        // ends the program once this handler returns.
        ::sigaction(signal, &previous[i], nullptr);
        ::raise(signal);
    }
    errno = saved;
}

void install()
{
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        struct sigaction now {};
        ::sigaction(endingSignals[i], nullptr, &now);
        // An ignored signal is neither caught nor later restored, so it stays ignored.
        handled[i] = now.sa_handler != SIG_IGN;
        if (!handled[i])
            continue;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        // Every signal is held off during the handler, so a second ending signal cannot cut the
        // unlinking short.
        sigfillset(&action.sa_mask);
        ::sigaction(endingSignals[i], &action, &previous[i]);
    }
}

void uninstall()
{
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (handled[i])
            ::sigaction(endingSignals[i], &previous[i], nullptr);
}

// The ending signals held off in this thread while it changes the slots.
class Blocked {
public:
    Blocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : endingSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~Blocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

private:
    sigset_t saved_{};
};

} // namespace

int makeRemovedOnSignal(std::string& pattern)
{
    const Blocked blocked;
    const std::lock_guard lock(changing);
    Slot* free = nullptr;
    for (Slot& slot : slots)
        if (!slot.used.load(std::memory_order_relaxed)) {
            free = &slot;
            break;
        }
    // `>=` leaves room for the terminating null; a ninth file kept at once fails with EMFILE.
    if (free == nullptr || pattern.size() >= sizeof free->path) {
        errno = free == nullptr ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::memcpy(free->path, pattern.c_str(), pattern.size() + 1);
    free->used.store(true, std::memory_order_release);
    if (kept++ == 0)
        install();
    return fd;
}

void forgetRemovedOnSignal(const std::string& path)
{
    const Blocked blocked;
    const std::lock_guard lock(changing);
    for (Slot& slot : slots) {
        if (slot.used.load(std::memory_order_relaxed) && path == slot.path) {
            slot.used.store(false, std::memory_order_release);
            if (--kept == 0)
                uninstall();
            return;
        }
    }
}

} // namespace stampora::records
