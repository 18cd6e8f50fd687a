// The corrections file is opened, locked and read, its lines are made
// against the chain as it stands, and everything is written at once (see
// the overview in corrections_append.h). The durable steps are those of
// the clock's journal (core/record_journal.cpp) on a file of its own.
#include "records/corrections/corrections_append.h"

#include "core/durable_write.h"
#include "core/file_lock.h"
#include "core/record_journal.h"
#include "records/base/calendar.h"
#include "records/base/system_reason.h"
#include "records/base/utf8_text.h"
#include "records/corrections/correction_time.h"

#include <cerrno>
#include <new>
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

// Why `text` cannot stand in `column`, named `what`: what the reader would
// refuse in it (fieldFault, utf8Fault), said for the person who typed it.
std::string fieldProblem(int column, std::string_view text)
{
    const std::string what(columnName(column));
    switch (utf8Fault(text)) {
    case Utf8Fault::NotUtf8: return what + "に UTF-8 として読めないバイトがあります";
    case Utf8Fault::ControlCharacter: return what + "に改行や制御文字があります（1 行で書いてください）";
    case Utf8Fault::None: break;
    }
    const std::optional<CorrectionFault> fault = fieldFault(column, text);
    if (!fault)
        return {};
    if (*fault == CorrectionFault::FieldTooLong)
        return what + "が " + std::to_string(cellCharacterLimit)
            + " 文字を超えています（勤務表のセルに入りません）";
    switch (column) {
    case MadeAtColumn: return what + "「" + shownUtf8(text) + "」が正しくありません";
    case StampedAtColumn:
        if (parseStampTime(text))
            return what + "「" + shownUtf8(text) + "」が " + std::to_string(firstCorrectionYear) + " 年から "
                + std::to_string(lastCorrectionYear) + " 年の間ではありません";
        return what + "「" + shownUtf8(text) + "」が YYYY/MM/DD HH:MM の正しい日時ではありません";
    case KindColumn:
        return what + "「" + shownUtf8(text) + "」は 出勤・外出・復帰・退勤 のどれでもありません";
    default: return what + (text.empty() ? "がありません" : "が空白だけです");
    }
}

// A stamp more than a day after the moment of the correction is a typing
// slip: no clock has stamped it yet. `madeAt` has been checked.
std::string aheadProblem(const CorrectionLine& line, std::string_view madeAt)
{
    std::string made(madeAt.substr(0, 16));
    made[4] = made[7] = '/';
    made[10] = ' ';
    const std::int64_t now = stampMinute(*parseStampTime(made));
    if (stampMinute(*parseStampTime(line.stamp.stampedAt)) <= now + minutesPerDay)
        return {};
    return "日時「" + line.stamp.stampedAt + "」が今より 1 日以上先です";
}

std::string lineProblem(const CorrectionLine& line, std::string_view madeAt)
{
    for (const auto& [column, text] : {std::pair<int, const std::string&>{NumberColumn, line.stamp.number},
                                       {StampedAtColumn, line.stamp.stampedAt},
                                       {KindColumn, line.stamp.status}})
        if (std::string problem = fieldProblem(column, text); !problem.empty())
            return problem;
    return aheadProblem(line, madeAt);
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

// The write lock, waited for as `wait` says. Where the file system has no
// locks the lines go without one, as the clock's do.
void lockForWriting(int fd, const std::filesystem::path& path, const LockWaiting& wait)
{
    switch (lockWholeFileWithin(fd, LockKind::Exclusive, lockWait(wait, path))) {
    case LockResult::Locked:
    case LockResult::Unlocked:
        return;
    case LockResult::TimedOut:
        refuse(path, std::to_string(wait.longest.count())
                   + " 秒待っても、ほかのプログラムがロックを放しません。何も書き込んでいません。"
                     "そのプログラムが終わってから、もう一度修正してください");
    case LockResult::Stopped:
        refuse(path, "ロックが放されるのを待つのをやめました。何も書き込んでいません");
    case LockResult::Failed:
        break;
    }
    fail(path, "書き込みロックを取れません", errno);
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
    for (const auto& [column, text] : {std::pair<int, const std::string&>{MadeAtColumn, batch.madeAt},
                                       {ByColumn, batch.by},
                                       {LoginColumn, batch.login},
                                       {ReasonColumn, batch.reason}})
        if (std::string problem = fieldProblem(column, text); !problem.empty())
            return problem;
    if (batch.lines.empty())
        return "追加・取消する打刻がありません";
    for (const CorrectionLine& line : batch.lines)
        if (std::string problem = lineProblem(line, batch.madeAt); !problem.empty())
            return problem;
    return {};
}

void appendCorrections(const std::filesystem::path& folder, const CorrectionBatch& batch,
                       const LockWaiting& wait, const AppendDecision& decide)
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

    // Asked first when there is no file yet, so that a refusal leaves none
    // behind; asked again, decisively, under the lock.
    struct stat none {};
    if (decide && ::lstat(path.c_str(), &none) != 0 && errno == ENOENT) {
        CorrectionsFile missing;
        missing.path = path;
        if (const std::string why = decide(missing); !why.empty())
            throw CorrectionError(why);
    }
    const int fd = openCorrections(folder, path);
    std::string bytes;
    std::string out;
    try {
        lockForWriting(fd, path, wait);
        if (!readFile(fd, bytes))
            fail(path, "読み込めません", errno);
        const std::optional<Start> start = startOf(bytes, path);
        if (!start)
            refuse(path, "打刻修正のファイルではありません（先頭が BOM と見出し行ではありません）。書き込みません");
        if (decide)
            if (const std::string why = decide(parseCorrections(bytes, path)); !why.empty())
                throw CorrectionError(why);
        out = start->prefix;
        std::string chain = start->chainTail;
        for (const CorrectionLine& line : batch.lines) {
            const std::string text = correctionLine(
                {batch.madeAt, batch.by, batch.login, line.action, &line.stamp, batch.reason}, chain);
            chain = storedChecksum(std::string_view(text).substr(0, text.size() - 2));
            out += text;
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        refuse(path, std::string(fileOutOfMemoryReason) + "。何も書き込んでいません");
    } catch (...) {
        ::close(fd);
        throw;
    }
    writeDurably(fd, static_cast<off_t>(bytes.size()), out, path, folder);
}

} // namespace stampora::records
