// The corrections file is opened, locked and read, its lines are made
// against the chain as it stands, and everything is written at once (see
// the overview in corrections_append.h). The durable steps are those of
// the clock's journal (core/record_journal.cpp) on a file of its own.
#include "records/corrections/corrections_append.h"

#include "core/durable_write.h"
#include "core/file_lock.h"
#include "core/record_journal.h"
#include "records/corrections/correction_time.h"
#include "records/base/utf8_text.h"
#include "records/base/system_reason.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, std::string_view why)
{
    throw CorrectionError(path.string() + ": " + std::string(why));
}

[[noreturn]] void fail(const std::filesystem::path& path, std::string_view what, int error)
{
    refuse(path, std::string(what) + "（" + systemReason(error) + "）");
}

// Why `text` cannot be one field: empty (when required), a line break or
// another control character, bytes that are not UTF-8.
std::string fieldProblem(std::string_view what, std::string_view text)
{
    if (text.empty())
        return std::string(what) + "がありません";
    switch (utf8Fault(text)) {
    case Utf8Fault::NotUtf8: return std::string(what) + "に UTF-8 として読めないバイトがあります";
    case Utf8Fault::ControlCharacter:
        return std::string(what) + "に改行や制御文字があります（1 行で書いてください）";
    case Utf8Fault::None: break;
    }
    return {};
}

std::string lineProblem(const CorrectionLine& line)
{
    if (std::string problem = fieldProblem("社員番号", line.stamp.number); !problem.empty())
        return problem;
    if (!parseStampTime(line.stamp.stampedAt))
        return "日時「" + shownUtf8(line.stamp.stampedAt) + "」が YYYY/MM/DD HH:MM の正しい日時ではありません";
    if (!stampKindOf(line.stamp.status))
        return "区分「" + shownUtf8(line.stamp.status) + "」は 出勤・外出・復帰・退勤 のどれでもありません";
    return {};
}

// The file, opened for appending without following a symbolic link, and
// refused unless a regular file other than the record files.
int openCorrections(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            refuse(path, "シンボリックリンクには書き込みません（記録ファイルを指しているおそれがあります）");
        if (errno == EISDIR)
            refuse(path, "フォルダです。打刻修正のファイルではありません");
        fail(path, "開けません", errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail(path, "調べられません", error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(path, "通常のファイルではありません");
    }
    for (const std::string_view name : recordFileNames) {
        struct stat record {};
        if (::stat((folder / name).c_str(), &record) == 0 && record.st_dev == st.st_dev
            && record.st_ino == st.st_ino) {
            ::close(fd);
            refuse(path, "記録ファイル " + std::string(name) + " と同じファイルです。書き込みません");
        }
    }
    return fd;
}

bool readFile(int fd, std::string& bytes)
{
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            at += n;
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// What goes before the batch's lines, and the chain they continue, for a
// file holding `bytes`; nothing for a file that is not a corrections file.
struct Start {
    std::string prefix;
    std::string chainTail;
};

std::optional<Start> startOf(const std::string& bytes, const std::filesystem::path& path)
{
    if (bytes.size() < correctionsHead.size() && correctionsHead.starts_with(bytes))
        return Start{std::string(correctionsHead.substr(bytes.size())),
                     std::string(correctionsHead)};
    if (!bytes.starts_with(correctionsHead))
        return std::nullopt;
    // A torn last line is read as it will stand, ended by the CR LF written
    // before the batch: if it is a whole line but for its line end, the
    // batch's first line chains to it.
    const bool torn = bytes.back() != '\n';
    const CorrectionsFile file = parseCorrections(torn ? bytes + "\r\n" : bytes, path);
    return Start{torn ? "\r\n" : "", file.chainTail};
}

// Writes `bytes` at the end of the file of `length` bytes and syncs it,
// cutting it back on a failure; closes the file either way.
void writeDurably(int fd, off_t length, const std::string& bytes, const std::filesystem::path& path,
                  const std::filesystem::path& folder)
{
    std::size_t written = 0;
    if (!writeAll(fd, bytes, written) || ::fdatasync(fd) != 0) {
        const int error = errno;
        const bool clean = written == 0 || cutBack(fd, length, written);
        ::close(fd);
        fail(path, clean ? "書き込めません。何も書き込んでいません"
                         : "書き込めません。書きかけの行が残っている可能性があります",
             error);
    }
    if (::close(fd) != 0)
        fail(path, "書き込みましたが、ファイルを閉じられません。ディスクに残ったか分かりません", errno);
    if (!syncDirectory(folder))
        fail(folder, "書き込みましたが、フォルダをディスクに書き込めません。ファイルが残ったか分かりません",
             errno);
}

} // namespace

std::string currentLogin()
{
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    return std::to_string(uid);
}

CorrectionBatch correctionBatch(std::string by, std::string reason,
                                std::vector<CorrectionLine> lines, std::time_t now)
{
    return {correctionTimeText(now), std::move(by), currentLogin(), std::move(reason),
            std::move(lines)};
}

std::vector<CorrectionLine> changeOfStamp(const StampRecord& from, const StampRecord& to)
{
    return {{CorrectionAction::Void, from}, {CorrectionAction::Add, to}};
}

std::string batchProblem(const CorrectionBatch& batch)
{
    if (!isCorrectionTimeText(batch.madeAt))
        return "修正日時「" + shownUtf8(batch.madeAt) + "」が正しくありません";
    for (const auto& [what, text] : {std::pair<std::string_view, const std::string&>{"修正者", batch.by},
                                     {"ログイン", batch.login}, {"理由", batch.reason}})
        if (std::string problem = fieldProblem(what, text); !problem.empty())
            return problem;
    if (batch.lines.empty())
        return "追加・取消する打刻がありません";
    for (const CorrectionLine& line : batch.lines)
        if (std::string problem = lineProblem(line); !problem.empty())
            return problem;
    return {};
}

void appendCorrections(const std::filesystem::path& folder, const CorrectionBatch& batch)
{
    const std::filesystem::path path = folder / correctionsFileName;
    if (const std::string problem = batchProblem(batch); !problem.empty())
        refuse(path, problem);
    bool anyRecord = false;
    for (const std::string_view name : recordFileNames) {
        struct stat st {};
        if (::lstat((folder / name).c_str(), &st) == 0)
            anyRecord = true;
        else if (errno != ENOENT)
            fail(folder / name, "調べられません", errno);
    }
    if (!anyRecord)
        refuse(folder, "記録ファイル（stampora.dat、stampora.bak、stampora.bak1）のないフォルダです");
    ignoreFileSizeSignal();

    const int fd = openCorrections(folder, path);
    std::string bytes;
    // Where the file system has no locks the lines go without one, as the
    // clock's do.
    if (lockWholeFile(fd, LockKind::Exclusive) == LockResult::Failed || !readFile(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        fail(path, "読み込めません", error);
    }
    const std::optional<Start> start = startOf(bytes, path);
    if (!start) {
        ::close(fd);
        refuse(path, "打刻修正のファイルではありません（先頭が BOM と見出し行ではありません）。書き込みません");
    }
    std::string out = start->prefix;
    std::string chain = start->chainTail;
    for (const CorrectionLine& line : batch.lines) {
        const std::string text = correctionLine(
            {batch.madeAt, batch.by, batch.login, line.action, &line.stamp, batch.reason}, chain);
        chain = storedChecksum(std::string_view(text).substr(0, text.size() - 2));
        out += text;
    }
    writeDurably(fd, static_cast<off_t>(bytes.size()), out, path, folder);
}

} // namespace stampora::records
