// Reading the corrections file: its head, then line after line, each split
// into its nine CSV fields, each field checked for what its column holds,
// and the 検査値 chain followed (see the overview in corrections_file.h).
#include "records/corrections/corrections_file.h"

#include "records/base/calendar.h"
#include "records/base/csv_fields.h"
#include "records/corrections/correction_time.h"
#include "records/base/sha256_text.h"
#include "records/base/utf8_text.h"
#include "records/base/system_reason.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

constexpr std::array<std::string_view, correctionColumns> columnNames{
    "修正日時", "修正者", "ログイン", "操作", "社員番号", "日時", "区分", "理由", "検査値"};

enum Column { MadeAt, By, Login, Action, Number, StampedAt, Kind, Reason, Checksum };

using Fields = std::array<std::string, correctionColumns>;

// RFC 4180 fields: each either bare (no comma, no quotation mark) or quoted
// with its quotation marks doubled. Nothing unless exactly nine.
std::optional<Fields> splitFields(std::string_view body)
{
    Fields fields;
    std::size_t count = 0;
    std::size_t at = 0;
    for (;;) {
        if (count == fields.size())
            return std::nullopt;
        std::string& field = fields[count++];
        if (at < body.size() && body[at] == '"') {
            ++at;
            for (;;) {
                const std::size_t quote = body.find('"', at);
                if (quote == std::string_view::npos)
                    return std::nullopt;
                field.append(body.substr(at, quote - at));
                at = quote + 1;
                if (at < body.size() && body[at] == '"') {
                    field += '"';
                    ++at;
                } else {
                    break;
                }
            }
        } else {
            const std::size_t end = std::min(body.find(',', at), body.size());
            field.assign(body.substr(at, end - at));
            if (field.find('"') != std::string::npos)
                return std::nullopt;
            at = end;
        }
        if (at == body.size())
            return count == fields.size() ? std::optional(std::move(fields)) : std::nullopt;
        if (body[at] != ',')
            return std::nullopt;
        ++at;
    }
}

bool fieldHolds(int column, const std::string& text)
{
    switch (column) {
    case MadeAt: return isCorrectionTimeText(text);
    case Action: return actionOf(text).has_value();
    case StampedAt: return parseStampTime(text).has_value();
    case Kind: return stampKindOf(text).has_value();
    case Checksum: return isSha256Hex(text);
    default: return !text.empty();
    }
}

// The line's correction, or the finding that says why there is none.
// `body` is the line without CR LF.
std::optional<CorrectionFinding> readLine(std::string_view body, Correction& out)
{
    CorrectionFinding finding;
    switch (utf8Fault(body)) {
    case Utf8Fault::NotUtf8: finding.fault = CorrectionFault::NotUtf8; return finding;
    case Utf8Fault::ControlCharacter: finding.fault = CorrectionFault::ControlCharacter; return finding;
    case Utf8Fault::None: break;
    }
    std::optional<Fields> fields = splitFields(body);
    if (!fields) {
        finding.fault = CorrectionFault::NotNineFields;
        return finding;
    }
    for (int column = 0; column < correctionColumns; ++column) {
        const std::string& field = (*fields)[static_cast<std::size_t>(column)];
        if (!fitsInCell(field)) {
            finding.fault = CorrectionFault::FieldTooLong;
            finding.column = column;
            return finding;
        }
        if (!fieldHolds(column, field)) {
            finding.fault = CorrectionFault::BadField;
            finding.column = column;
            return finding;
        }
    }
    Fields& f = *fields;
    out.madeAt = std::move(f[MadeAt]);
    out.by = std::move(f[By]);
    out.login = std::move(f[Login]);
    out.action = *actionOf(f[Action]);
    out.number = std::move(f[Number]);
    out.minute = stampMinute(*parseStampTime(f[StampedAt]));
    out.kind = *stampKindOf(f[Kind]);
    out.reason = std::move(f[Reason]);
    out.checksum = std::move(f[Checksum]);
    out.text = std::string(body);
    return std::nullopt;
}

// Whether the file starts as a corrections file; sets the findings of one
// that does not, or whose head was cut short. The rest of the file is
// read only when it does.
bool readHead(std::string_view bytes, CorrectionsFile& file)
{
    if (bytes.starts_with(correctionsHead)) {
        file.begun = true;
        return true;
    }
    if (bytes.empty())
        return false;
    const std::size_t firstLine = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    const bool cut = correctionsHead.starts_with(bytes);
    file.findings.push_back({file.path, 1,
                             cut ? CorrectionFault::HeaderCut : CorrectionFault::WrongHeader, -1,
                             shownUtf8(bytes.substr(0, firstLine))});
    return false;
}

[[noreturn]] void fail(const std::filesystem::path& path, std::string_view what, int error)
{
    throw CorrectionError(path.string() + ": " + std::string(what) + "（" + systemReason(error) + "）");
}

std::string readAll(int fd, const std::filesystem::path& path)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return bytes;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            fail(path, "読み込めません", error);
        }
    }
}

} // namespace

std::string_view columnName(int column)
{
    return column >= 0 && column < correctionColumns ? columnNames[static_cast<std::size_t>(column)]
                                                      : std::string_view();
}

std::string_view actionWord(CorrectionAction action)
{
    return action == CorrectionAction::Add ? "追加" : "取消";
}

std::optional<CorrectionAction> actionOf(std::string_view word)
{
    if (word == "追加")
        return CorrectionAction::Add;
    if (word == "取消")
        return CorrectionAction::Void;
    return std::nullopt;
}

std::string_view storedChecksum(std::string_view line)
{
    if (line.size() <= sha256HexLength || line[line.size() - sha256HexLength - 1] != ',')
        return {};
    const std::string_view tail = line.substr(line.size() - sha256HexLength);
    return isSha256Hex(tail) ? tail : std::string_view();
}

std::string correctionLine(const CorrectionFields& fields, std::string_view chainTail)
{
    std::string line;
    // The fields hold no line break (appendCorrection refuses one), so
    // only a comma or a quotation mark quotes them.
    const auto field = [&line](std::string_view text) {
        appendCsvField(line, text);
        line += ',';
    };
    field(fields.madeAt);
    field(fields.by);
    field(fields.login);
    field(actionWord(fields.action));
    field(fields.stamp->number);
    field(fields.stamp->stampedAt);
    field(fields.stamp->status);
    field(fields.reason);
    line += sha256Hex(chainTail, line);
    line += "\r\n";
    return line;
}

std::string findingText(const CorrectionFinding& finding)
{
    std::string text = finding.file.filename().string() + " " + std::to_string(finding.line)
        + "行目（";
    switch (finding.fault) {
    case CorrectionFault::Symlink:
        text += "シンボリックリンクです。記録ファイルを指しているおそれがあるため読み書きしません";
        break;
    case CorrectionFault::NotRegularFile: text += "通常のファイルではありません"; break;
    case CorrectionFault::WrongHeader:
        text += "打刻修正のファイルではありません。先頭が BOM と見出し行ではありません";
        break;
    case CorrectionFault::HeaderCut:
        text += "見出し行が途中で切れています。次の修正のときに残りを書き込みます";
        break;
    case CorrectionFault::Torn: text += "途中で切れた行"; break;
    case CorrectionFault::NoCrLf: text += "行末が CR LF ではありません"; break;
    case CorrectionFault::NotUtf8: text += "UTF-8 として読めないバイトがあります"; break;
    case CorrectionFault::ControlCharacter: text += "制御文字があります"; break;
    case CorrectionFault::NotNineFields: text += "9 列の CSV として読めません"; break;
    case CorrectionFault::BadField:
        text += "「" + std::string(columnName(finding.column)) + "」が正しくありません";
        break;
    case CorrectionFault::FieldTooLong:
        text += "「" + std::string(columnName(finding.column)) + "」が "
            + std::to_string(cellCharacterLimit) + " 文字を超えていて、勤務表のセルに入りません";
        break;
    case CorrectionFault::ChecksumMismatch:
        text += "検査値が合いません。この行が書き換えられたか挿入されたか、前の行が削除されています";
        break;
    case CorrectionFault::NothingToVoid: text += "取り消す打刻がありません"; break;
    }
    text += "）";
    if (!finding.shown.empty())
        text += ": " + finding.shown;
    return text;
}

CorrectionsFile parseCorrections(std::string_view bytes, const std::filesystem::path& path)
{
    CorrectionsFile file;
    file.path = path;
    file.exists = true;
    if (!readHead(bytes, file))
        return file;
    std::string lastStored(correctionsHead);
    std::string lastVerified(correctionsHead);
    std::uint32_t number = 1;
    for (std::size_t at = correctionsHead.size(); at < bytes.size(); ++number) {
        const std::size_t end = bytes.find('\n', at);
        const bool torn = end == std::string_view::npos;
        const std::string_view line = bytes.substr(at, torn ? std::string_view::npos : end + 1 - at);
        at += line.size();
        const auto report = [&](CorrectionFault fault, int column = -1) {
            file.findings.push_back({path, number + 1, fault, column, shownUtf8(line)});
        };
        if (torn) {
            report(CorrectionFault::Torn);
            continue;
        }
        if (!line.ends_with("\r\n")) {
            report(CorrectionFault::NoCrLf);
            continue;
        }
        const std::string_view body = line.substr(0, line.size() - 2);
        Correction correction;
        correction.line = number + 1;
        const std::optional<CorrectionFinding> unread = readLine(body, correction);
        const std::string_view stored = storedChecksum(body);
        bool verified = false;
        if (!stored.empty()) {
            const std::string_view hashed = body.substr(0, body.size() - stored.size());
            verified = sha256Hex(lastStored, hashed) == stored
                || sha256Hex(lastVerified, hashed) == stored;
            lastStored = stored;
            if (verified)
                lastVerified = stored;
        }
        if (unread)
            report(unread->fault, unread->column);
        else if (!verified)
            report(CorrectionFault::ChecksumMismatch);
        else
            file.corrections.push_back(std::move(correction));
    }
    file.chainTail = lastStored;
    return file;
}

CorrectionsFile readCorrections(const std::filesystem::path& folder, const LockWaiting& wait)
{
    const std::filesystem::path path = folder / correctionsFileName;
    CorrectionsFile file;
    file.path = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return file;
        fail(path, "調べられません", errno);
    }
    file.exists = true;
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
        file.findings.push_back({path, 1,
                                 S_ISLNK(st.st_mode) ? CorrectionFault::Symlink
                                                     : CorrectionFault::NotRegularFile,
                                 -1, ""});
        return file;
    }
    // O_NOFOLLOW and the check after opening: the name may have changed
    // since lstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, "開けません", errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        fail(path, "読み込めません", error);
    }
    // The correct command appends under the write lock.
    try {
        lockForReading(fd, path, wait);
    } catch (...) {
        ::close(fd);
        throw;
    }
    const std::string bytes = readAll(fd, path);
    ::close(fd);
    return parseCorrections(bytes, path);
}

} // namespace stampora::records
