#include "records/base/file_holders.h"


#include <cerrno>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

// What /proc says the process is called, or nothing.
std::string processName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The lock files spreadsheet programs leave beside the file they have open.
// One program writes `~$` before the whole name; for a longer name it puts
// `~$` in place of its first two characters.
std::optional<std::filesystem::path> lockFileBeside(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string name = file.filename().string();
    std::vector<std::string> candidates{".~lock." + name + "#", "~$" + name};
    std::size_t cut = 0;
    for (int c = 0; c < 2 && cut < name.size(); ++c) {
        ++cut;
        while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            ++cut;
    }
    if (cut < name.size())
        candidates.push_back("~$" + name.substr(cut));
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(folder / candidate, error))
            return folder / candidate;
    }
    return std::nullopt;
}

// A record lock (fcntl, of a process or an open file description) or a
// whole-file lock (flock) another holder has on the file.
std::optional<std::string> lockOn(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // a file that cannot be read: saving says why
    struct stat st {};
    std::optional<std::string> held;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
            const std::string name = lock.l_pid > 0 ? processName(lock.l_pid) : std::string();
            held = lock.l_pid > 0 ? "プロセス " + std::to_string(lock.l_pid)
                                        + (name.empty() ? "" : "（" + name + "）") + " がこのファイルをロックしています"
                                  : "ほかのプログラムがこのファイルをロックしています";
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                held = "ほかのプログラムがこのファイルをロックしています";
        } else {
            ::flock(fd, LOCK_UN);
        }
    }
    ::close(fd);
    return held;
}

} // namespace

std::optional<std::string> fileHolder(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    if (const auto lockFile = lockFileBeside(file))
        return "表計算ソフトなどが開いています（ロックファイル " + lockFile->filename().string()
            + " があります）";
    return lockOn(file);
}

} // namespace stampora::records
