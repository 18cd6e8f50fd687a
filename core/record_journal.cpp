// Each record is appended to the three record files strictly one after
// another. For one file: open for appending, take the file's write lock, note
// its length and look at its last byte, write the whole line, fdatasync,
// close, and sync the folder. A write or sync that fails cuts the file back to
// the noted length, so no file ever keeps a torn line of ours. A torn line
// left by something else (a power cut, a crashed writer) is never touched:
// the new line goes after it on a line of its own. The lock keeps clocks that
// share one folder from interleaving their lines or cutting back each other's.
#include "core/record_journal.h"

#include "core/durable_write.h"
#include "core/error_text.h"
#include "core/file_lock.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora {
namespace {

struct Failure {
    int error = 0;
    JournalError::FailedFile state = JournalError::FailedFile::Unchanged;
};

// Read as well as write: the file's last byte tells whether it ends a line.
int openForAppend(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// Whether the next line needs CR LF first: the file ends in a piece of a line
// (a torn write, a run of NUL bytes, a CR without its LF). False with errno
// set when the byte cannot be read.
bool endsInTornLine(int fd, off_t length, bool& torn)
{
    torn = false;
    if (length == 0)
        return true;
    char last = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, &last, 1, length - 1);
        if (n == 1) {
            torn = last != '\n';
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        return false;
    }
}

std::optional<Failure> appendToFile(const std::filesystem::path& path,
                                    const std::filesystem::path& directory,
                                    const std::string& line)
{
    using State = JournalError::FailedFile;
    // Closing on a failure path: the first error is the one reported.
    const auto failAndClose = [](int fd, State state) {
        const int error = errno;
        ::close(fd);
        return Failure{error, state};
    };

    const int fd = openForAppend(path);
    if (fd < 0)
        return Failure{errno, State::Unchanged};

    // Where the file system has no locks the line is appended without one.
    if (lockWholeFile(fd, LockKind::Exclusive) == LockResult::Failed)
        return failAndClose(fd, State::Unchanged);

    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return failAndClose(fd, State::Unchanged);

    // Only a regular file has a last byte to look at; a device has no end.
    bool torn = false;
    if (S_ISREG(before.st_mode) && !endsInTornLine(fd, before.st_size, torn))
        return failAndClose(fd, State::Unchanged);
    // One write, so that the line and the CR LF that separates it from a torn
    // piece are cut back together.
    const std::string bytes = torn ? "\r\n" + line : line;

    std::size_t written = 0;
    if (!writeAll(fd, bytes, written)) {
        const int error = errno;
        const bool clean = written == 0 || cutBack(fd, before.st_size, written);
        errno = error;
        return failAndClose(fd, clean ? State::Unchanged : State::MayHoldPart);
    }
    if (::fdatasync(fd) != 0) {
        const int error = errno;
        const bool clean = cutBack(fd, before.st_size, written);
        errno = error;
        return failAndClose(fd, clean ? State::Unchanged : State::MayHoldWhole);
    }
    // Closing releases the lock; the line is on disk by now.
    if (::close(fd) != 0)
        return Failure{errno, State::MayHoldWhole};
    // The line is not safe until the folder entry naming the file is on disk
    // too, whoever created the file: another clock in this folder may have
    // created it a moment ago and not yet synced the folder.
    if (!syncDirectory(directory))
        return Failure{errno, State::MayHoldWhole};
    return std::nullopt;
}

} // namespace

JournalError::JournalError(int error, std::size_t fileIndex, std::filesystem::path file,
                           FailedFile state)
    : std::system_error(error, std::generic_category(), file.string())
    , fileIndex_(fileIndex)
    , file_(std::move(file))
    , state_(state)
{
}

std::string failureReport(const std::system_error& error)
{
    std::string report = "記録を書き込めませんでした。\n";
    report += "エラー " + std::to_string(error.code().value()) + ": "
        + errorText(error.code().value()) + "\n";
    const auto* journal = dynamic_cast<const JournalError*>(&error);
    if (journal == nullptr) {
        report += std::string(error.what()) + "\n\nどの記録ファイルにも書き込まれていません。\n";
        return report;
    }
    report += "ファイル: " + journal->file().string() + "\n\n";
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        report += std::string(recordFileNames[i]) + ": ";
        if (i < journal->fileIndex()) {
            report += "この記録は書き込まれています";
        } else if (i > journal->fileIndex()) {
            report += "この記録は書き込まれていません";
        } else {
            switch (journal->failedFile()) {
            case JournalError::FailedFile::Unchanged:
                report += "失敗（この記録は書き込まれていません）";
                break;
            case JournalError::FailedFile::MayHoldPart:
                report += "失敗（この記録の一部が残っている可能性があります）";
                break;
            case JournalError::FailedFile::MayHoldWhole:
                report += "失敗（この記録が書き込まれている可能性があります）";
                break;
            }
        }
        report += '\n';
    }
    return report;
}

RecordJournal::RecordJournal(std::filesystem::path directory)
    : directory_(directory.empty() ? std::filesystem::path(".") : std::move(directory))
{
    ignoreFileSizeSignal();
}

void RecordJournal::append(const StampRecord& record) const
{
    const std::string line = recordLine(record);
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        const std::filesystem::path path =
            (directory_ / recordFileNames[i]).lexically_normal();
        if (const auto failure = appendToFile(path, directory_, line))
            throw JournalError(failure->error, i, path, failure->state);
    }
}

} // namespace stampora
