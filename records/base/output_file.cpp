#include "records/base/output_file.h"

#include "records/base/signal_removal.h"
#include "records/base/system_reason.h"
#include "core/record_journal.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev
        && x.st_ino == y.st_ino;
}

std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path).lexically_normal() : full;
}

} // namespace

void refuseRecordFile(const std::filesystem::path& output,
                      const std::vector<std::filesystem::path>& folders)
{
    const std::filesystem::path place = resolved(output);
    for (const std::filesystem::path& folder : folders) {
        for (const std::string_view name : recordFileNames) {
            const std::filesystem::path record = folder / name;
            if (place == resolved(record) || sameFile(output, record))
                throw OutputError(output.string() + ": 記録ファイル " + record.string()
                                  + " には書き込みません");
        }
    }
}

std::filesystem::path throughLinks(const std::filesystem::path& path)
{
    std::filesystem::path at = path;
    // As many as the system follows itself before ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error)))
            return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error)
            return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    throw OutputError(path.string() + ": シンボリックリンクが循環しています");
}

ReplacingFile::ReplacingFile(std::filesystem::path target)
    : shown_(std::move(target))
    , target_(throughLinks(shown_))
{
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    // Hidden, beside the target, on the same file system so the rename is one step.
    std::string name = target_.filename().string();
    name.insert(0, 1, '.');
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    fd_ = makeRemovedOnSignal(pattern);
    // The temporary file is this program's affair: the clerk hears of the
    // folder they chose.
    if (fd_ < 0) {
        const int error = errno;
        std::error_code ignored;
        if ((error == ENOENT || error == ENOTDIR) && !std::filesystem::is_directory(folder, ignored))
            throw OutputError(shown_.string() + ": 保存先のフォルダ " + folder.string()
                              + " がありません");
        fail("保存先のフォルダにファイルを作れません", error);
    }
    temporary_ = pattern;
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
        forgetRemovedOnSignal(temporary_);
    }
}

void ReplacingFile::fail(const std::string& what, int error) const
{
    throw OutputError(shown_.string() + ": " + what + "（" + systemReason(error) + "）");
}

void ReplacingFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("書き込めません", n < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplacingFile::keepAccess()
{
    struct stat old {};
    if (::stat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        // A new file gets the mode a newly created file would get, not
        // mkstemp's 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, 0666 & ~mask) != 0)
            fail("ファイルの許可を設定できません", errno);
        return;
    }
    mode_t mode = old.st_mode & 0777;
    // Only root can give a file away; a member of the group can keep the
    // group. Whatever cannot be kept is not passed on to the wrong people:
    // another group's members lose the group's access, never gain it.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    if (::fchmod(fd_, mode) != 0)
        fail("ファイルの許可を設定できません", errno);
}

void ReplacingFile::commit()
{
    keepAccess();
    if (::fsync(fd_) != 0)
        fail("ディスクに書き込めません", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        forgetRemovedOnSignal(temporary_);
        fail("ファイルを閉じられません", error);
    }
    // A signal after the rename finds no temporary file to remove.
    const int renamed = ::rename(temporary_.c_str(), target_.c_str());
    const int renameError = errno;
    if (renamed != 0)
        ::unlink(temporary_.c_str());
    forgetRemovedOnSignal(temporary_);
    if (renamed != 0)
        fail("ファイルを置き換えられません", renameError);
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    // The new name is on disk only once its folder is. EINVAL: a file system
    // with no folder sync, where there is nothing to wait for.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("書き込んだフォルダを開けません", errno);
    if (::fsync(dir) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(dir);
        fail("フォルダをディスクに書き込めません", error);
    }
    ::close(dir);
}

} // namespace stampora::records
