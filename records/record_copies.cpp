#include "record_copies.h"

#include "cp932.h"
#include "record_journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

std::string describe(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& why)
{
    throw ReadError(file.string() + ": " + why);
}

// Closes on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// Waits for the shared lock on the whole file: a clock holds the write lock
// while it appends one line, so once this returns no line is half written.
// Where the file system has no locks the file is read without one, as the
// clocks there write without one.
void lockShared(int fd, const std::filesystem::path& file)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (::fcntl(fd, F_SETLKW, &lock) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            return;
        fail(file, "読み取りロックを取れません（" + describe(errno) + "）");
    }
}

enum class Read { Missing, SameAsReference, Bytes };

// Reads the whole file into `bytes`. When its bytes turn out to be those of
// `reference`, says so and leaves `bytes` empty: a backup that matches .dat
// then costs a comparison, not a copy.
Read readWhole(const std::filesystem::path& file, std::string& bytes,
               std::string_view reference = {})
{
    bytes.clear();
    // O_NONBLOCK: a FIFO in place of a record file must not hang the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return Read::Missing;
        fail(file, "開けません（" + describe(errno) + "）");
    }
    const FileHandle handle(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(file, "状態を読めません（" + describe(errno) + "）");
    if (S_ISDIR(info.st_mode))
        fail(file, "ファイルではなくフォルダです");
    if (!S_ISREG(info.st_mode))
        fail(file, "通常のファイルではありません");
    lockShared(fd, file);

    bool matching = info.st_size > 0 && static_cast<std::size_t>(info.st_size) == reference.size();
    if (!matching)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::size_t matched = 0;
    std::vector<char> chunk(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(file, "読めません（" + describe(errno) + "）");
        }
        if (n == 0)
            break;
        const std::string_view got(chunk.data(), static_cast<std::size_t>(n));
        if (matching && reference.substr(matched, got.size()) == got) {
            matched += got.size();
            continue;
        }
        if (matching) {
            // The first difference: what matched so far is the reference's.
            bytes.reserve(reference.size() + got.size());
            bytes.assign(reference.substr(0, matched));
            matching = false;
        }
        bytes += got;
    }
    // Closing releases the lock.
    if (matching && matched == reference.size())
        return Read::SameAsReference;
    if (matching)
        bytes.assign(reference.substr(0, matched));
    return Read::Bytes;
}

std::uint32_t lineNumber(std::size_t n, const std::filesystem::path& file)
{
    if (n > std::numeric_limits<std::uint32_t>::max())
        fail(file, "行が多すぎます");
    return static_cast<std::uint32_t>(n);
}

// Reads the lines of `bytes`, numbered from `firstLine`: the bad ones into
// `copy`, the stamps, unsorted, onto `stamps`. A last line without LF is
// torn, so `bytes` must end the file or end with a LF.
void parseLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy,
                std::vector<Stamp>& stamps, NumberTable& numbers)
{
    std::size_t start = 0;
    std::size_t line = firstLine;
    for (; start < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', start);
        const bool torn = end == std::string_view::npos;
        const std::string_view text =
            bytes.substr(start, torn ? std::string_view::npos : end + 1 - start);
        start += text.size();
        const std::uint32_t number = lineNumber(line, copy.path);

        ParsedLine parsed = parseRecordLine(text);
        if (torn || parsed.fault != LineFault::None) {
            copy.badLines.push_back({number, parsed.fault, torn, shownBytes(text)});
            continue;
        }
        Stamp stamp;
        stamp.number = numbers.add(parsed.record.number);
        stamp.line = number;
        stamp.kind = parsed.kind;
        if (parsed.kind) {
            const std::int64_t minute = stampMinute(parsed.stampedAt);
            stamp.day = static_cast<std::int32_t>(dayOf(minute));
            stamp.minuteOfDay = static_cast<std::uint16_t>(minute - dayOf(minute) * 1440);
        }
        stamps.push_back(stamp);
    }
}

void sortStamps(std::vector<Stamp>& stamps)
{
    std::sort(stamps.begin(), stamps.end(),
              [](const Stamp& a, const Stamp& b) { return byRecordThenLine(a, b); });
}

// Line counts and empty records follow from the bytes and the stamps.
void count(RecordCopy& copy, std::string_view bytes, const std::vector<Stamp>& stamps)
{
    copy.lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    copy.emptyRecords = static_cast<std::size_t>(
        std::count_if(stamps.begin(), stamps.end(), [](const Stamp& s) { return s.empty(); }));
}

RecordCopy readCopy(const std::filesystem::path& file, std::string_view bytes, NumberTable& numbers)
{
    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
    auto stamps = std::make_shared<std::vector<Stamp>>();
    stamps->reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    parseLines(bytes, 1, copy, *stamps, numbers);
    sortStamps(*stamps);
    count(copy, bytes, *stamps);
    copy.stamps = std::move(stamps);
    return copy;
}

// A backup that differs from .dat usually differs by a few lines: a record
// one of them failed to get. The lines it shares with .dat at the start and
// at the end are taken from .dat's reading, only those between are read.
RecordCopy readBackup(const std::filesystem::path& file, std::string_view bytes,
                      const RecordCopy& dat, std::string_view datBytes, NumberTable& numbers)
{
    // The common beginning, cut back to whole lines; compared a block at a
    // time, then byte by byte within the block that differs.
    const std::size_t most = std::min(bytes.size(), datBytes.size());
    constexpr std::size_t block = 4096;
    std::size_t same = 0;
    while (same + block <= most && bytes.substr(same, block) == datBytes.substr(same, block))
        same += block;
    while (same < most && bytes[same] == datBytes[same])
        ++same;
    const std::size_t lastEnd = bytes.substr(0, same).rfind('\n');
    const std::size_t head = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;

    // The common end, within what is left of both, starting on a line of
    // its own in both. Compared a block at a time from the end.
    std::size_t tail = 0;
    // Whether the `step` bytes before the last `tail` agree.
    const auto agree = [&](std::size_t step) {
        return bytes.substr(bytes.size() - tail - step, step)
            == datBytes.substr(datBytes.size() - tail - step, step);
    };
    for (std::size_t size = block; tail < most - head;) {
        const std::size_t step = std::min(size, most - head - tail);
        if (agree(step)) {
            tail += step;
        } else if (step > 1) {
            size = step / 2;
        } else {
            break;
        }
    }
    const auto startsLine = [](std::string_view all, std::size_t at) {
        return at == 0 || all[at - 1] == '\n';
    };
    while (tail > 0
           && !(startsLine(bytes, bytes.size() - tail)
                && startsLine(datBytes, datBytes.size() - tail))) {
        const std::size_t next = bytes.substr(bytes.size() - tail).find('\n');
        tail = next == std::string_view::npos ? 0 : tail - next - 1;
    }

    const auto lineOf = [](std::string_view all, std::size_t at) {
        const std::string_view before = all.substr(0, at);
        return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    };
    const std::size_t headLines = lineOf(bytes, head) - 1;
    const std::size_t datTailLine = lineOf(datBytes, datBytes.size() - tail);
    const std::size_t tailLine = lineOf(bytes, bytes.size() - tail);
    const auto inHead = [&](std::uint32_t line) { return line <= headLines; };
    const auto inTail = [&](std::uint32_t line) { return tail > 0 && line >= datTailLine; };
    const auto moved = [&](std::uint32_t line) {
        return lineNumber(line - datTailLine + tailLine, file);
    };

    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
    for (const BadLine& bad : dat.badLines)
        if (inHead(bad.line))
            copy.badLines.push_back(bad);
    std::vector<Stamp> middle;
    parseLines(bytes.substr(head, bytes.size() - tail - head), lineNumber(headLines + 1, file),
               copy, middle, numbers);
    sortStamps(middle);
    for (const BadLine& bad : dat.badLines) {
        if (inTail(bad.line)) {
            copy.badLines.push_back(bad);
            copy.badLines.back().line = moved(bad.line);
        }
    }

    // .dat's stamps of those lines, in their order (moving the end's lines
    // keeps it), merged with the middle's.
    auto stamps = std::make_shared<std::vector<Stamp>>();
    stamps->reserve(dat.stamps->size() + middle.size());
    auto next = middle.begin();
    for (Stamp stamp : *dat.stamps) {
        if (inTail(stamp.line))
            stamp.line = moved(stamp.line);
        else if (!inHead(stamp.line))
            continue;
        for (; next != middle.end() && byRecordThenLine(*next, stamp); ++next)
            stamps->push_back(*next);
        stamps->push_back(stamp);
    }
    stamps->insert(stamps->end(), next, middle.end());
    count(copy, bytes, *stamps);
    copy.stamps = std::move(stamps);
    return copy;
}

void appendHex(std::string& out, unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

} // namespace

std::uint32_t NumberTable::add(std::string_view number)
{
    if (const auto found = ids_.find(number); found != ids_.end())
        return found->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    const auto [inserted, ignored] = ids_.emplace(std::string(number), id);
    texts_.push_back(&inserted->first);
    return id;
}

bool RecordFolder::anyCopy() const
{
    return std::any_of(copies.begin(), copies.end(), [](const RecordCopy& c) { return c.exists; });
}

RecordFolder readFolder(const std::filesystem::path& directory, NumberTable& numbers)
{
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0)
        fail(directory, "フォルダを開けません（" + describe(errno) + "）");
    if (!S_ISDIR(info.st_mode))
        fail(directory, "フォルダではありません");

    RecordFolder folder;
    folder.directory = directory;
    // The backups normally hold the same bytes as .dat: then what was read
    // from .dat holds for them too.
    std::string dat;
    std::string backup;
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        const std::filesystem::path file = directory / recordFileNames[i];
        std::string& bytes = i == 0 ? dat : backup;
        switch (readWhole(file, bytes, i == 0 ? std::string_view() : std::string_view(dat))) {
        case Read::Missing:
            folder.copies[i].path = file;
            break;
        case Read::SameAsReference:
            folder.copies[i] = folder.copies[0];
            folder.copies[i].path = file;
            break;
        case Read::Bytes:
            folder.copies[i] = i > 0 && folder.copies[0].exists
                ? readBackup(file, bytes, folder.copies[0], dat, numbers)
                : readCopy(file, bytes, numbers);
            break;
        }
    }
    return folder;
}

std::int64_t stampMinute(const LocalDateTime& t)
{
    using namespace std::chrono;
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)}
                        / day{static_cast<unsigned>(t.day)}};
    return std::int64_t{date.time_since_epoch().count()} * 1440 + t.hour * 60 + t.minute;
}

std::int64_t dayOf(std::int64_t minute)
{
    return (minute >= 0 ? minute : minute - 1439) / 1440;
}

LocalDateTime stampTime(std::int64_t minute)
{
    using namespace std::chrono;
    const std::int64_t days = dayOf(minute);
    const std::int64_t inDay = minute - days * 1440;
    const sys_days date{sys_days::duration{days}};
    const year_month_day ymd{date};
    LocalDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(inDay / 60);
    t.minute = static_cast<int>(inDay % 60);
    t.second = 0;
    t.weekday = static_cast<int>(weekday{date}.c_encoding());
    return t;
}

std::string shownRecord(const Stamp& stamp, const NumberTable& numbers)
{
    std::string out = "\"";
    for (const char c : numbers.text(stamp.number)) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    out += "\",\"";
    if (stamp.kind)
        out += formatStampTime(stampTime(stamp.minute()));
    out += "\",\"";
    if (stamp.kind)
        out += statusWord(*stamp.kind);
    out += '"';
    return out;
}

std::string shownBytes(std::string_view bytes, std::size_t limit)
{
    std::string out;
    const std::size_t shown = std::min(bytes.size(), limit);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else if (const std::size_t length = isLeadByte(b) ? 2 : 1;
                   b >= 0x80 && i + length <= shown) {
            const std::optional<std::string> text = cp932::decode(bytes.substr(i, length));
            if (text) {
                out += *text;
                i += length - 1;
            } else {
                appendHex(out, b);
            }
        } else {
            appendHex(out, b);
        }
    }
    if (shown < bytes.size())
        out += "…（全 " + std::to_string(bytes.size()) + " バイト）";
    return out;
}

} // namespace stampora::records
