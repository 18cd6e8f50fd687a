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

struct Reading {
    Read result = Read::Missing;
    // The file's bytes before this offset are the reference's and were not
    // kept; `bytes` holds the rest.
    std::size_t offset = 0;
};

// Reads the whole file into `bytes`. As long as it agrees with `reference`
// nothing is kept: a backup that matches .dat costs a comparison, and one
// that differs, only what follows its first difference.
Reading readWhole(const std::filesystem::path& file, std::string& bytes,
                  std::string_view reference = {})
{
    bytes.clear();
    // O_NONBLOCK: a FIFO in place of a record file must not hang the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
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

    bool matching = !reference.empty();
    if (!matching)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    Reading reading{Read::Bytes, 0};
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
        if (matching && reference.substr(reading.offset, got.size()) == got) {
            reading.offset += got.size();
            continue;
        }
        if (matching) {
            matching = false;
            const std::size_t size = static_cast<std::size_t>(info.st_size);
            bytes.reserve(size > reading.offset ? size - reading.offset : got.size());
        }
        bytes += got;
    }
    // Closing releases the lock.
    if (matching && reading.offset == reference.size())
        reading.result = Read::SameAsReference;
    return reading;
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
// The backup is .dat's first `offset` bytes followed by `kept`.
RecordCopy readBackup(const std::filesystem::path& file, std::size_t offset, std::string_view kept,
                      const RecordCopy& dat, std::string_view datBytes, NumberTable& numbers)
{
    const std::size_t size = offset + kept.size();
    const auto byte = [&](std::size_t at) { return at < offset ? datBytes[at] : kept[at - offset]; };
    const auto linesBefore = [&](std::size_t at) {
        const std::string_view shared = datBytes.substr(0, std::min(at, offset));
        const std::string_view own = kept.substr(0, at > offset ? at - offset : 0);
        return static_cast<std::size_t>(std::count(shared.begin(), shared.end(), '\n')
                                        + std::count(own.begin(), own.end(), '\n'));
    };

    // The common beginning, cut back to whole lines; compared a block at a
    // time, then byte by byte within the block that differs.
    const std::size_t most = std::min(size, datBytes.size());
    constexpr std::size_t block = 4096;
    std::size_t same = std::min(offset, most);
    while (same + block <= most && kept.substr(same - offset, block) == datBytes.substr(same, block))
        same += block;
    while (same < most && byte(same) == datBytes[same])
        ++same;
    std::size_t head = same;
    while (head > 0 && byte(head - 1) != '\n')
        --head;

    // The common end, after the beginning in both and within what was kept,
    // starting on a line of its own in both. Compared a block at a time
    // from the end.
    const std::size_t room = std::min(size - std::max(head, offset), datBytes.size() - head);
    std::size_t tail = 0;
    // Whether the `step` bytes before the last `tail` agree.
    const auto agree = [&](std::size_t step) {
        return kept.substr(kept.size() - tail - step, step)
            == datBytes.substr(datBytes.size() - tail - step, step);
    };
    for (std::size_t length = block; tail < room;) {
        const std::size_t step = std::min(length, room - tail);
        if (agree(step)) {
            tail += step;
        } else if (step > 1) {
            length = step / 2;
        } else {
            break;
        }
    }
    const auto startsLine = [&](std::size_t at, bool inDat) {
        return at == 0 || (inDat ? datBytes[at - 1] : byte(at - 1)) == '\n';
    };
    while (tail > 0
           && !(startsLine(size - tail, false) && startsLine(datBytes.size() - tail, true))) {
        const std::size_t next = kept.substr(kept.size() - tail).find('\n');
        tail = next == std::string_view::npos ? 0 : tail - next - 1;
    }

    const std::size_t headLines = linesBefore(head);
    const std::size_t datTail = datBytes.size() - tail;
    const std::size_t datTailLine =
        static_cast<std::size_t>(std::count(datBytes.begin(), datBytes.begin()
                                            + static_cast<std::ptrdiff_t>(datTail), '\n')) + 1;
    const std::size_t tailLine = linesBefore(size - tail) + 1;
    const auto inHead = [&](std::uint32_t line) { return line <= headLines; };
    const auto inTail = [&](std::uint32_t line) { return tail > 0 && line >= datTailLine; };
    const auto moved = [&](std::uint32_t line) {
        return lineNumber(line - datTailLine + tailLine, file);
    };

    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
    copy.lines = linesBefore(size);
    for (const BadLine& bad : dat.badLines)
        if (inHead(bad.line))
            copy.badLines.push_back(bad);
    // The middle; its start may lie in what was not kept, where it is .dat's.
    const std::string_view ownMiddle =
        kept.substr(std::max(head, offset) - offset, size - tail - std::max(head, offset));
    std::string middleBytes;
    if (head < offset) {
        middleBytes.reserve(offset - head + ownMiddle.size());
        middleBytes.append(datBytes.substr(head, offset - head));
        middleBytes.append(ownMiddle);
    }
    std::vector<Stamp> middle;
    parseLines(head < offset ? std::string_view(middleBytes) : ownMiddle,
               lineNumber(headLines + 1, file), copy, middle, numbers);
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
    copy.emptyRecords = static_cast<std::size_t>(
        std::count_if(stamps->begin(), stamps->end(), [](const Stamp& s) { return s.empty(); }));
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
        const Reading reading =
            readWhole(file, bytes, i == 0 ? std::string_view() : std::string_view(dat));
        switch (reading.result) {
        case Read::Missing:
            folder.copies[i].path = file;
            break;
        case Read::SameAsReference:
            folder.copies[i] = folder.copies[0];
            folder.copies[i].path = file;
            break;
        case Read::Bytes:
            folder.copies[i] = i > 0 && folder.copies[0].exists
                ? readBackup(file, reading.offset, bytes, folder.copies[0], dat, numbers)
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
