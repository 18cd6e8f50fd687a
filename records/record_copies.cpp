#include "records/record_copies.h"

#include "core/cp932.h"
#include "records/large_blocks.h"
#include "core/record_journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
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
    // kept; the bytes read hold the rest.
    std::size_t offset = 0;
};

// A file's bytes, read straight into place: a std::string would first
// write every byte that read() then writes again.
class FileBytes {
public:
    std::string_view view() const { return {data_.get(), size_}; }
    void clear() { size_ = 0; }
    // Room for `capacity` bytes in all; what was read is kept.
    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        preferHugePages(bigger.get(), capacity);
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    void append(std::string_view bytes)
    {
        reserve(size_ + bytes.size());
        std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // Reads to the end of the file. Room for a little more than the file
    // held when it was locked lets the read that finds the end need none.
    void readRest(int fd, std::size_t expected, const std::filesystem::path& file)
    {
        reserve(size_ + expected + 4096);
        for (;;) {
            if (size_ == capacity_)
                reserve(capacity_ * 2);
            const ssize_t n = ::read(fd, data_.get() + size_, capacity_ - size_);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(file, "読めません（" + describe(errno) + "）");
            }
            if (n == 0)
                return;
            size_ += static_cast<std::size_t>(n);
        }
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Reads the whole file into `bytes`. As long as it agrees with `reference`
// nothing is kept: a backup that matches .dat costs a comparison, and one
// that differs, only what follows its first difference.
Reading readWhole(const std::filesystem::path& file, FileBytes& bytes,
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
    // Its size once locked: a clock may have appended since the open.
    if (::fstat(fd, &info) != 0)
        fail(file, "状態を読めません（" + describe(errno) + "）");
    const auto size = static_cast<std::size_t>(info.st_size);

    Reading reading{Read::Bytes, 0};
    if (!reference.empty()) {
        // A piece at a time, small enough to be still in the cache when it
        // is compared.
        constexpr std::size_t pieceSize = std::size_t{256} << 10;
        const auto piece = std::make_unique_for_overwrite<char[]>(pieceSize);
        for (;;) {
            const ssize_t n = ::read(fd, piece.get(), pieceSize);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(file, "読めません（" + describe(errno) + "）");
            }
            if (n == 0) {
                if (reading.offset == reference.size())
                    reading.result = Read::SameAsReference;
                return reading;
            }
            const std::string_view got(piece.get(), static_cast<std::size_t>(n));
            if (reference.substr(reading.offset, got.size()) != got) {
                bytes.reserve(std::max(size - std::min(size, reading.offset), got.size()) + 4096);
                bytes.append(got);
                break;
            }
            reading.offset += got.size();
        }
    }
    // Closing releases the lock.
    bytes.readRest(fd, size - std::min(size, reading.offset + bytes.view().size()), file);
    return reading;
}

std::uint32_t lineNumber(std::size_t n, const std::filesystem::path& file)
{
    if (n > std::numeric_limits<std::uint32_t>::max())
        fail(file, "行が多すぎます");
    return static_cast<std::uint32_t>(n);
}

// The count of LF in `bytes`, eight bytes at a time: a backup that differs
// from .dat is counted through to find its line numbers.
std::size_t countLines(std::string_view bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + 8 <= bytes.size()) {
        // Each byte of `lanes` counts the LFs in its place, for at most 255
        // words before they are added up.
        std::uint64_t lanes = 0;
        for (int n = 0; n < 255 && i + 8 <= bytes.size(); ++n, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            word ^= ones * '\n';
            // The top bit of each byte that is zero, that is, was a LF.
            lanes += (~(((word & low7) + low7) | word) >> 7) & ones;
        }
        count += static_cast<std::size_t>((lanes * ones) >> 56);
    }
    for (; i < bytes.size(); ++i)
        count += bytes[i] == '\n' ? 1 : 0;
    return count;
}

// Reads the lines of `bytes`, numbered from `firstLine`: the bad ones into
// `copy`, the stamps, in line order, onto `stamps`. A last line without LF
// is torn, so `bytes` must end the file or end with a LF. Gives the count
// of lines ended by LF.
std::size_t parseLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy,
                       std::vector<Stamp>& stamps, NumberTable& numbers)
{
    RecordLineReader reader;
    // Lines written minutes apart share their date: its day is worked out
    // once for all of them.
    LocalDateTime lastDate;
    std::int32_t lastDay = 0;
    bool anyDate = false;
    std::size_t start = 0;
    std::size_t line = firstLine;
    for (; start < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', start);
        const bool torn = end == std::string_view::npos;
        const std::string_view text =
            bytes.substr(start, torn ? std::string_view::npos : end + 1 - start);
        start += text.size();
        const std::uint32_t number = lineNumber(line, copy.path);

        const LineFault fault = reader.read(text);
        if (torn || fault != LineFault::None) {
            copy.badLines.push_back({number, fault, torn, shownBytes(text)});
            continue;
        }
        Stamp stamp;
        stamp.number = numbers.add(reader.number());
        stamp.line = number;
        stamp.kind = reader.kind();
        if (stamp.kind) {
            const LocalDateTime& t = reader.stampedAt();
            if (!anyDate || t.day != lastDate.day || t.month != lastDate.month
                || t.year != lastDate.year) {
                lastDate = t;
                lastDate.hour = 0;
                lastDate.minute = 0;
                lastDay = static_cast<std::int32_t>(dayOf(stampMinute(lastDate)));
                anyDate = true;
            }
            stamp.day = lastDay;
            stamp.minuteOfDay = static_cast<std::uint16_t>(t.hour * 60 + t.minute);
        }
        stamps.push_back(stamp);
    }
    const std::size_t read = line - firstLine;
    return bytes.empty() || bytes.back() == '\n' ? read : read - 1;
}

// Orders stamps byRecordThenLine. They come in line order, which is time
// order but where clocks sharing a folder took turns: one counting pass
// spreads them by number, keeping that order, and each number's stamps are
// sorted only where they are not in order yet.
void sortStamps(std::vector<Stamp>& stamps, std::size_t numberCount)
{
    std::vector<std::size_t> next(numberCount + 1);
    for (const Stamp& s : stamps)
        ++next[s.number + 1];
    for (std::size_t n = 1; n < next.size(); ++n)
        next[n] += next[n - 1];
    std::vector<Stamp> sorted;
    reserveLarge(sorted, stamps.size());
    sorted.resize(stamps.size());
    for (const Stamp& s : stamps)
        sorted[next[s.number]++] = s;
    // Each number's stamps now end where the next number's begin.
    auto begin = sorted.begin();
    for (std::size_t n = 0; n < numberCount; ++n) {
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(next[n]);
        if (!std::is_sorted(begin, end, byRecordThenLine))
            std::sort(begin, end, byRecordThenLine);
        begin = end;
    }
    stamps.swap(sorted);
}

std::size_t emptyRecords(const std::vector<Stamp>& stamps)
{
    return static_cast<std::size_t>(
        std::count_if(stamps.begin(), stamps.end(), [](const Stamp& s) { return s.empty(); }));
}

RecordCopy readCopy(const std::filesystem::path& file, std::string_view bytes, NumberTable& numbers)
{
    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
    auto stamps = std::make_shared<std::vector<Stamp>>();
    // The shortest record, "","","" CR LF, has 10 bytes; pages reserved and
    // not filled cost nothing.
    reserveLarge(*stamps, bytes.size() / 10 + 1);
    copy.lines = parseLines(bytes, 1, copy, *stamps, numbers);
    sortStamps(*stamps, numbers.size());
    copy.emptyRecords = emptyRecords(*stamps);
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

    // Line numbers: the beginning's lines are .dat's, counted from whichever
    // end of .dat is nearer, and the end's lines follow the middle's.
    const std::size_t headLines = head <= datBytes.size() / 2
        ? countLines(datBytes.substr(0, head))
        : dat.lines - countLines(datBytes.substr(head));
    const std::size_t datTail = datBytes.size() - tail;
    const std::size_t datTailLine =
        tail > 0 ? headLines + countLines(datBytes.substr(head, datTail - head)) + 1 : 0;
    const auto inHead = [&](std::uint32_t line) { return line <= headLines; };
    const auto inTail = [&](std::uint32_t line) { return tail > 0 && line >= datTailLine; };

    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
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
    // A middle followed by an end ends with a LF, so all its lines count.
    const std::size_t middleLines =
        parseLines(head < offset ? std::string_view(middleBytes) : ownMiddle,
                   lineNumber(headLines + 1, file), copy, middle, numbers);
    sortStamps(middle, numbers.size());
    const std::size_t tailLine = headLines + middleLines + 1;
    const auto moved = [&](std::uint32_t line) {
        return lineNumber(line - datTailLine + tailLine, file);
    };
    copy.lines = headLines + middleLines + (tail > 0 ? dat.lines + 1 - datTailLine : 0);
    for (const BadLine& bad : dat.badLines) {
        if (inTail(bad.line)) {
            copy.badLines.push_back(bad);
            copy.badLines.back().line = moved(bad.line);
        }
    }

    // .dat's stamps of those lines, in their order (moving the end's lines
    // keeps it), merged with the middle's.
    auto stamps = std::make_shared<std::vector<Stamp>>();
    reserveLarge(*stamps, dat.stamps->size() + middle.size());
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
    copy.emptyRecords = emptyRecords(*stamps);
    copy.stamps = std::move(stamps);
    return copy;
}

void appendHex(std::string& out, unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// FNV-1a: numbers are a few bytes, and a few hundred of them are told apart.
std::size_t numberHash(std::string_view number)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : number) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

} // namespace

std::uint32_t NumberTable::add(std::string_view number)
{
    if (slots_.size() < 2 * (texts_.size() + 1))
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = numberHash(number) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            if (texts_.size() >= std::numeric_limits<std::uint32_t>::max())
                throw ReadError("社員番号の種類が多すぎます");
            texts_.emplace_back(number);
            slots_[i] = static_cast<std::uint32_t>(texts_.size());
            return slots_[i] - 1;
        }
        if (texts_[slots_[i] - 1] == number)
            return slots_[i] - 1;
    }
}

void NumberTable::grow()
{
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t id = 0; id < texts_.size(); ++id) {
        std::size_t i = numberHash(texts_[id]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(id + 1);
    }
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
    FileBytes dat;
    FileBytes backup;
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        const std::filesystem::path file = directory / recordFileNames[i];
        FileBytes& bytes = i == 0 ? dat : backup;
        const Reading reading = readWhole(file, bytes, i == 0 ? std::string_view() : dat.view());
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
                ? readBackup(file, reading.offset, bytes.view(), folder.copies[0], dat.view(),
                             numbers)
                : readCopy(file, bytes.view(), numbers);
            break;
        }
    }
    return folder;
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
