// Reading the corrections file: its head, then line after line, each split
// into its nine CSV fields, each field checked for what its column holds,
// and the 検査値 chain followed (see the overview in corrections_file.h).
#include "records/corrections/corrections_file.h"

#include "records/base/calendar.h"
#include "records/base/csv_fields.h"
#include "records/corrections/correction_time.h"
#include "records/corrections/corrections_chain.h"
#include "records/base/sha256_text.h"
#include "records/base/utf8_text.h"
#include "records/base/system_reason.h"

#include <array>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

constexpr std::array<std::string_view, correctionColumns> columnNames{
    "修正日時", "修正者", "ログイン", "操作", "社員番号", "日時", "区分", "理由", "検査値"};

using Fields = std::array<std::string, correctionColumns>;

// RFC 4180 fields: each either bare (no comma, no quotation mark) or quoted
// with its quotation marks doubled. Nothing unless exactly nine.
std::optional<Fields> splitFields(std::string_view body)
{
    Fields fields;
    std::size_t count = 0;
    std::size_t at = 0;
    for (;;) {
        // A tenth field starting means there are more than nine, so the line is refused before it
        // can write past the array.
        if (count == fields.size())
            return std::nullopt;
        std::string& field = fields[count++];
        // A quoted field copies the runs between quotation marks: a doubled mark adds one mark and
        // goes on, a single one closes the field. For example, "a""b" gives a"b.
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
            // A bare field runs to the next comma or to the end of the body. Any quotation mark
            // inside it makes the line unreadable.
            const std::size_t end = std::min(body.find(',', at), body.size());
            field.assign(body.substr(at, end - at));
            if (field.find('"') != std::string::npos)
                return std::nullopt;
            at = end;
        }
        // The body ends right after a field, and the line is taken only if that was the ninth. A
        // trailing comma counts as one more empty field, because the loop then opens a field at
        // the end.
        if (at == body.size())
            return count == fields.size() ? std::optional(std::move(fields)) : std::nullopt;
        // After a closing quotation mark, anything but a comma or the end (as in "a"b) refuses the
        // line.
        if (body[at] != ',')
            return std::nullopt;
        ++at;
    }
}

// Spaces alone, ASCII or ideographic, say nothing: not a name, not a reason.
bool blank(std::string_view text)
{
    // Empty text is blank too, so an empty name or reason fails. U+3000 is three bytes in UTF-8,
    // which is why the step is 3.
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
        } else if (text.substr(at).starts_with("\u3000")) {
            at += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool stampTimeHolds(std::string_view text)
{
    const std::optional<LocalDateTime> at = parseStampTime(text);
    // Beyond parsing, the year is bounded: a stamp in 1899 or 2100 is refused.
    return at && at->year >= firstCorrectionYear && at->year <= lastCorrectionYear;
}

bool fieldHolds(int column, std::string_view text)
{
    switch (column) {
    case MadeAtColumn: return isCorrectionTimeText(text);
    case ActionColumn: return actionOf(text).has_value();
    case StampedAtColumn: return stampTimeHolds(text);
    case KindColumn: return stampKindOf(text).has_value();
    case ChecksumColumn: return isSha256Hex(text);
    // The remaining columns (修正者, ログイン, 社員番号, 理由) need only something besides spaces.
    default: return !blank(text);
    }
}

// The line's correction, or the finding that says why there is none.
// `body` is the line without CR LF.
std::optional<CorrectionFinding> readLine(std::string_view body, Correction& out)
{
    CorrectionFinding finding;
    // The checks run from the whole line down to each field: bad UTF-8 or a control character
    // first, then the split, then the fields in column order. The finding therefore names the
    // first failing column.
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
        std::string& field = (*fields)[static_cast<std::size_t>(column)];
        // enteredText drops the apostrophe that defuses a formula, and the same number of bytes is
        // cut from the field's front. The checks and the stored value then see what was entered,
        // while out.text keeps the bytes as written.
        if (const std::string_view entered = enteredText(field); entered.size() != field.size())
            field.erase(0, field.size() - entered.size());
        if (const std::optional<CorrectionFault> fault = fieldFault(column, field)) {
            finding.fault = *fault;
            finding.column = column;
            return finding;
        }
    }
    Fields& f = *fields;
    // Every field passed fieldFault, so actionOf, parseStampTime and stampKindOf hold values here
    // and can be dereferenced.
    out.madeAt = std::move(f[MadeAtColumn]);
    out.by = std::move(f[ByColumn]);
    out.login = std::move(f[LoginColumn]);
    out.action = *actionOf(f[ActionColumn]);
    out.number = std::move(f[NumberColumn]);
    out.minute = stampMinute(*parseStampTime(f[StampedAtColumn]));
    out.kind = *stampKindOf(f[KindColumn]);
    out.reason = std::move(f[ReasonColumn]);
    out.checksum = std::move(f[ChecksumColumn]);
    out.text = std::string(body);
    return std::nullopt;
}

// Whether the file starts as a corrections file; sets the findings of one
// that does not, or whose head was cut short. The rest of the file is
// read only when it does.
bool readHead(std::string_view bytes, CorrectionsFile& file)
{
    // Only the exact head at the very start counts. A file of 0 bytes returns false with no
    // finding and begun left false.
    if (bytes.starts_with(correctionsHead)) {
        file.begun = true;
        return true;
    }
    if (bytes.empty())
        return false;
    // This is the length of the first line with its LF, or the whole text when there is no LF. For
    // "ab\ncd", find gives 2, so the length is 3; for "ab" it is min(npos, 1) + 1 = 2.
    const std::size_t firstLine = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    // Bytes that are all a prefix of the head were cut while the file was being begun; anything
    // else is not a corrections file.
    const bool cut = correctionsHead.starts_with(bytes);
    file.findings.push_back({file.path, 1,
                             cut ? CorrectionFault::HeaderCut : CorrectionFault::WrongHeader, -1,
                             shownUtf8(bytes.substr(0, firstLine))});
    return false;
}

// The thrown text joins the path, what failed, and the system's wording for the errno value
// `error`.
[[noreturn]] void fail(const std::filesystem::path& path, std::string_view what, int error)
{
    throw CorrectionError(path.string() + ": " + std::string(what) + "（" + systemReason(error) + "）");
}

// Anything but a regular file is refused, never opened for reading: a
// link could lead to a record file, a FIFO would block.
void refuseUnlessRegular(const std::filesystem::path& path, mode_t mode)
{
    if (S_ISREG(mode))
        return;
    // The message says what the path is instead; a device or a socket gets the general wording.
    std::string why = S_ISLNK(mode) ? "シンボリックリンクです（記録ファイルを指しているおそれがあります）"
        : S_ISDIR(mode)             ? "フォルダです"
        : S_ISFIFO(mode)            ? "名前付きパイプ（FIFO）です"
                                    : "通常のファイルではありません";
    throw CorrectionError(path.string() + ": " + why
                          + "。打刻修正のファイルとして読めません。通常のファイルに置き換えてください");
}

// Reads to end of file in 64 KiB chunks and retries a read cut short by a signal (EINTR). Any
// other read error throws through fail.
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
            fail(path, "読み込めません", errno);
        }
    }
}

} // namespace

std::optional<CorrectionFault> fieldFault(int column, std::string_view field)
{
    // Length is checked before content, so an overlong field reports FieldTooLong even when it is
    // also malformed.
    if (!fitsInCell(field))
        return CorrectionFault::FieldTooLong;
    if (!fieldHolds(column, field))
        return CorrectionFault::BadField;
    return std::nullopt;
}

std::string_view columnName(int column)
{
    // An index out of range, such as the -1 of a finding about a whole line, gives an empty name.
    return column >= 0 && column < correctionColumns ? columnNames[static_cast<std::size_t>(column)]
                                                      : std::string_view();
}

std::string_view actionWord(CorrectionAction action)
{
    // There are only two actions, so anything but Add is written as 取消.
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
    // There must be room for the comma before the 64 digits: a line of 65 bytes qualifies only
    // when its first byte is that comma.
    if (line.size() <= sha256HexLength || line[line.size() - sha256HexLength - 1] != ',')
        return {};
    const std::string_view tail = line.substr(line.size() - sha256HexLength);
    return isSha256Hex(tail) ? tail : std::string_view();
}

std::string correctionLine(const CorrectionFields& fields, std::string_view chainTail)
{
    std::string line;
    // The fields hold no line break (appendCorrection refuses one); one
    // that a spreadsheet would run as a formula is written defused.
    const auto field = [&line](std::string_view entered) {
        appendCsvField(line, spreadsheetText(entered));
        line += ',';
    };
    // Each field is followed by its comma, so the line so far ends in the comma before the 検査値.
    field(fields.madeAt);
    field(fields.by);
    field(fields.login);
    field(actionWord(fields.action));
    field(fields.stamp->number);
    field(fields.stamp->stampedAt);
    field(fields.stamp->status);
    field(fields.reason);
    // The 検査値 is the hash over chainTail and the line so far. The CR LF comes after it and stays
    // outside the hash.
    line += sha256Hex(chainTail, line);
    line += "\r\n";
    return line;
}

std::string findingText(const CorrectionFinding& finding)
{
    // The result reads: the file name, the line number with 行目, the reason in full-width
    // parentheses, then the shown bytes after a colon when there are any.
    std::string text = finding.file.filename().string() + " " + std::to_string(finding.line)
        + "行目（";
    switch (finding.fault) {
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
    case CorrectionFault::OutOfPlace:
        // finding.after is already a line number: the chained index plus 2.
        text += "行の順番が入れ替わっています。この行は " + std::to_string(finding.after)
            + " 行目の後にあった行です";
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
    // exists is true for any bytes passed here, even none; readCorrections tells a missing file
    // apart by not calling this.
    CorrectionsFile file;
    file.path = path;
    file.exists = true;
    // When the head is wrong or cut, the early return leaves chainTail at its default,
    // correctionsHead.
    if (!readHead(bytes, file))
        return file;
    const std::vector<TrailLine> lines = splitTrail(bytes.substr(correctionsHead.size()));
    ChainFollower chain(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TrailLine& line = lines[i];
        const std::uint32_t number = static_cast<std::uint32_t>(i) + 2;
        const auto report = [&](CorrectionFault fault, int column = -1, std::uint32_t after = 0) {
            file.findings.push_back({path, number, fault, column, shownUtf8(line.text), after});
        };
        // A line with a line-end fault is reported and never given to the chain follower.
        if (line.fault) {
            report(*line.fault);
            continue;
        }
        Correction correction;
        correction.line = number;
        const std::optional<CorrectionFinding> unread = readLine(line.body, correction);
        // The chain is followed even for a line whose fields fail, because its 検査値 can still be
        // what the next line chains to.
        const ChainFollower::Link link = chain.follow(i);
        // Each line gets at most one finding, in this order: unreadable fields, then out of place,
        // then a mismatched 検査値. Only a line that clears all three is kept.
        if (unread)
            report(unread->fault, unread->column);
        else if (link.outOfPlaceAfter)
            report(CorrectionFault::OutOfPlace, -1, static_cast<std::uint32_t>(*link.outOfPlaceAfter) + 2);
        else if (!link.verified)
            report(CorrectionFault::ChecksumMismatch);
        else
            file.corrections.push_back(std::move(correction));
    }
    file.chainTail = chain.tail();
    return file;
}

CorrectionsFile readCorrections(const std::filesystem::path& folder, const LockWaiting& wait)
{
    const std::filesystem::path path = folder / correctionsFileName;
    CorrectionsFile file;
    file.path = path;
    struct stat st {};
    // lstat, not stat, so that a symbolic link is seen as one. A missing file (ENOENT) returns
    // with exists and begun false and no findings.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return file;
        fail(path, "調べられません", errno);
    }
    refuseUnlessRegular(path, st.st_mode);
    // O_NOFOLLOW, O_NONBLOCK and the check after opening: the name may have
    // changed since lstat, and a FIFO put in its place must not block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // If a link has taken the file's place since lstat, O_NOFOLLOW makes open fail with ELOOP.
    // That is reported as the link refusal, not as a system error.
    if (fd < 0) {
        if (errno == ELOOP)
            refuseUnlessRegular(path, S_IFLNK);
        fail(path, "開けません", errno);
    }
    // Each throw from here on closes fd first.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail(path, "調べられません", error);
    }
    // The check on the opened descriptor is the one that decides, since the path may name
    // something else by now.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuseUnlessRegular(path, st.st_mode);
    }
    // Running out of memory while reading or parsing becomes a CorrectionError naming the file
    // instead of a bare bad_alloc.
    const auto tooLarge = [&path] {
        return CorrectionError(path.string() + ": " + std::string(fileOutOfMemoryReason));
    };
    std::string bytes;
    try {
        // The correct command appends under the write lock.
        lockForReading(fd, path, wait);
        bytes = readAll(fd, path);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        throw tooLarge();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    // fd is already closed here, so the shared lock is no longer held while the lines are checked.
    try {
        return parseCorrections(bytes, path);
    } catch (const std::bad_alloc&) {
        throw tooLarge();
    }
}

} // namespace stampora::records
