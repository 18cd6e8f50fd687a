#include "record_copies.h"

#include "cp932.h"
#include "record_journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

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

// The whole file, or nothing when it does not exist.
std::optional<std::string> readWhole(const std::filesystem::path& file)
{
    // O_NONBLOCK: a FIFO in place of a record file must not hang the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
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

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            fail(file, "読めません（" + describe(errno) + "）");
        }
    }
    // Closing releases the lock.
    return bytes;
}

std::uint32_t lineNumber(std::size_t n, const std::filesystem::path& file)
{
    if (n > std::numeric_limits<std::uint32_t>::max())
        fail(file, "行が多すぎます");
    return static_cast<std::uint32_t>(n);
}

RecordCopy readCopy(const std::filesystem::path& file, NumberTable& numbers)
{
    RecordCopy copy;
    copy.path = file;
    std::optional<std::string> bytes = readWhole(file);
    if (!bytes)
        return copy;
    copy.exists = true;

    const std::string_view all = *bytes;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        const bool torn = end == std::string_view::npos;
        const std::string_view line =
            all.substr(start, torn ? std::string_view::npos : end + 1 - start);
        start += line.size();
        const std::uint32_t number = lineNumber(copy.lines + 1, file);
        if (!torn)
            ++copy.lines;

        ParsedLine parsed = parseRecordLine(line);
        if (torn || parsed.fault != LineFault::None) {
            copy.badLines.push_back({number, parsed.fault, torn, shownBytes(line)});
            continue;
        }
        Stamp stamp;
        stamp.number = numbers.add(parsed.record.number);
        stamp.line = number;
        if (!parsed.record.status.empty()) {
            stamp.kind = stampKindOf(parsed.record.status);
            stamp.minute = stampMinute(*parseStampTime(parsed.record.stampedAt));
        } else {
            ++copy.emptyRecords;
        }
        copy.stamps.push_back(stamp);
    }
    bytes.reset();
    std::sort(copy.stamps.begin(), copy.stamps.end(), byRecordThenLine);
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

bool byRecordThenLine(const Stamp& a, const Stamp& b)
{
    const auto kindRank = [](const Stamp& s) { return s.kind ? static_cast<int>(*s.kind) : -1; };
    return std::tuple(a.number, a.minute, kindRank(a), a.line)
        < std::tuple(b.number, b.minute, kindRank(b), b.line);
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
    for (std::size_t i = 0; i < recordFileNames.size(); ++i)
        folder.copies[i] = readCopy(directory / recordFileNames[i], numbers);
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
        out += formatStampTime(stampTime(stamp.minute));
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
