// A backup is read as runs of lines: those it holds as .dat holds them, at
// the start (the head), at the end (the tail) and between its differences,
// and its own lines. Runs are found by comparing bytes, eight at a time,
// before anything is parsed; only the backup's own lines are parsed, and
// their few stamps merged in one pass with .dat's, which are renumbered to
// where they stand in the backup. No stamp list is sorted again.
#include "records/reading/backup_comparison.h"

#include "records/base/large_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <string.h>

namespace stampora::records {
namespace {

// The count of LF in `bytes`, eight bytes at a time.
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
        // Added up in pairs first: lines shorter than a word put several
        // LFs in each, and the eight lanes' sum may pass 255.
        constexpr std::uint64_t pairs = 0x00FF00FF00FF00FF;
        const std::uint64_t sums = (lanes & pairs) + ((lanes >> 8) & pairs);
        count += static_cast<std::size_t>((sums * 0x0001000100010001) >> 48);
    }
    for (; i < bytes.size(); ++i)
        count += bytes[i] == '\n' ? 1 : 0;
    return count;
}

// The lines of `bytes`, a torn last one included.
std::size_t lineCount(std::string_view bytes)
{
    return countLines(bytes) + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
}

// How many bytes `a` and `b` share at their start, compared eight at a time.
std::size_t sameLength(std::string_view a, std::string_view b)
{
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + n, sizeof x);
        std::memcpy(&y, b.data() + n, sizeof y);
        if (x != y) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y)
                                                                        : std::countl_zero(x ^ y);
            return n + static_cast<std::size_t>(bit / 8);
        }
    }
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

// `bytes` up to and with its last LF.
std::size_t wholeLines(std::string_view bytes)
{
    const std::size_t last = bytes.rfind('\n');
    return last == std::string_view::npos ? 0 : last + 1;
}

// Where the line after the first `lines` lines of `bytes` starts; the end
// of `bytes` when it has no more.
std::size_t lineOffset(std::string_view bytes, std::size_t lines)
{
    std::size_t at = 0;
    for (; lines > 0 && at < bytes.size(); --lines) {
        const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        if (lf == nullptr)
            return bytes.size();
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    }
    return at;
}

// The line that starts at `at`, with its LF if it has one.
std::string_view lineAt(std::string_view bytes, std::size_t at)
{
    const std::size_t end = bytes.find('\n', at);
    return bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
}

// The longest common end of `dat` and `backup`, the bytes of each after the
// head, that starts a line in both; both start a line. Compared a block at
// a time from the end, the block halved where it differs.
std::size_t commonTail(std::string_view dat, std::string_view backup)
{
    const std::size_t room = std::min(dat.size(), backup.size());
    std::size_t tail = 0;
    for (std::size_t length = 4096; tail < room;) {
        const std::size_t step = std::min(length, room - tail);
        if (backup.substr(backup.size() - tail - step, step)
            == dat.substr(dat.size() - tail - step, step)) {
            tail += step;
        } else if (step > 1) {
            length = step / 2;
        } else {
            break;
        }
    }
    const auto startsLine = [](std::string_view bytes, std::size_t at) {
        return at == 0 || bytes[at - 1] == '\n';
    };
    while (tail > 0
           && !(startsLine(backup, backup.size() - tail) && startsLine(dat, dat.size() - tail))) {
        const std::size_t next = backup.substr(backup.size() - tail).find('\n');
        tail = next == std::string_view::npos ? 0 : tail - next - 1;
    }
    return tail;
}

// The backup read run by run, in its line order.
class BackupMerge {
public:
    BackupMerge(const std::filesystem::path& file, const RecordCopy& dat, NumberTable& numbers)
        : file_(file), dat_(dat), numbers_(numbers)
    {
        copy_.path = file;
        copy_.exists = true;
        const bool tornEnd = !dat.badLines.empty() && dat.badLines.back().torn;
        movedTo_.assign(dat.lines + (tornEnd ? 1 : 0) + 1, 0);
    }

    // .dat's next lines, `bytes`, are the backup's next lines too.
    void share(std::string_view bytes);
    // The backup lacks .dat's next `lines` lines.
    void skip(std::size_t lines) { datLine_ += lines; }
    // The backup's next lines, `bytes`, are its own.
    void own(std::string_view bytes);
    // Reads the part of the backup that lies between its head and its tail,
    // `backup`, against the same part of .dat, `dat`.
    void mergeMiddle(std::string_view dat, std::string_view backup);
    RecordCopy finish();

private:
    // Lists or counts .dat's bad line `bad`, which the backup shares.
    void addShared(const BadLine& bad);
    void realign(std::string_view dat, std::size_t& i, std::string_view backup, std::size_t& j);
    bool realignNear(std::string_view dat, std::size_t& i, std::string_view backup, std::size_t& j);
    bool realignFar(std::string_view dat, std::size_t& i, std::string_view backup, std::size_t& j);

    const std::filesystem::path& file_;
    const RecordCopy& dat_;
    NumberTable& numbers_;
    RecordCopy copy_;
    std::vector<Stamp> own_;             // in line order
    // For each line of .dat, the line of the backup that holds the same
    // bytes, or 0.
    std::vector<std::uint32_t> movedTo_;
    std::size_t datLine_ = 1;            // the next lines of each
    std::size_t line_ = 1;
    std::size_t nextBad_ = 0;            // in .dat's bad lines
    // Bytes looked at to find where the copies agree again: past this,
    // copies that hardly agree are read as they are.
    std::size_t effort_ = 0;
    std::size_t effortLimit_ = 0;
};

void BackupMerge::share(std::string_view bytes)
{
    const std::size_t ended = countLines(bytes);
    const std::size_t lines = ended + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
    if (lines == 0)
        return;
    lineNumber(line_ + lines - 1, file_);
    for (std::size_t n = 0; n < lines; ++n)
        movedTo_[datLine_ + n] = static_cast<std::uint32_t>(line_ + n);
    const std::size_t end = datLine_ + lines;
    const std::vector<BadLine>& bad = dat_.badLines;
    while (nextBad_ < bad.size() && bad[nextBad_].line < datLine_)
        ++nextBad_;
    // .dat's listed bad lines come before those it only counted, and its
    // torn last line after them.
    for (; nextBad_ < bad.size() && bad[nextBad_].line < end && !bad[nextBad_].torn; ++nextBad_)
        addShared(bad[nextBad_]);
    const BadLineRun& more = dat_.moreBadLines;
    if (more.count > 0 && more.first < end && more.last >= datLine_) {
        // Those are found again in the bytes, which costs a reading of the
        // lines only where .dat has more bad lines than it lists.
        const std::size_t from = std::max<std::size_t>(datLine_, more.first);
        const std::size_t to = std::min<std::size_t>(end - 1, more.last);
        const std::size_t start = lineOffset(bytes, from - datLine_);
        const std::size_t stop = lineOffset(bytes.substr(start), to - from + 1);
        findBadLines(bytes.substr(start, stop), movedTo_[from], copy_);
    }
    for (; nextBad_ < bad.size() && bad[nextBad_].line < end; ++nextBad_)
        addShared(bad[nextBad_]);
    copy_.lines += ended;
    datLine_ += lines;
    line_ += lines;
}

void BackupMerge::addShared(const BadLine& bad)
{
    const std::uint32_t line = movedTo_[bad.line];
    if (bad.torn || copy_.listsNextBadLine()) {
        copy_.badLines.push_back(bad);
        copy_.badLines.back().line = line;
    } else {
        copy_.countBadLine(line);
    }
}

void BackupMerge::own(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const std::size_t ended = parseLines(bytes, lineNumber(line_, file_), copy_, own_, numbers_);
    copy_.lines += ended;
    line_ += ended + (bytes.back() == '\n' ? 0 : 1);
}

void BackupMerge::mergeMiddle(std::string_view dat, std::string_view backup)
{
    effortLimit_ = 8 * (dat.size() + backup.size()) + (std::size_t{1} << 20);
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        std::size_t same = sameLength(dat.substr(i), backup.substr(j));
        // A line is shared only with its LF, or as the last piece of both.
        if (i + same < dat.size() || j + same < backup.size())
            same = wholeLines(dat.substr(i, same));
        share(dat.substr(i, same));
        i += same;
        j += same;
        if (i == dat.size() || j == backup.size() || effort_ > effortLimit_)
            break;
        realign(dat, i, backup, j);
    }
    skip(lineCount(dat.substr(i)));
    own(backup.substr(j));
}

// At lines that differ: the nearest lines where the copies agree again, if
// any; else the two lines differ, and the copies go on after them.
void BackupMerge::realign(std::string_view dat, std::size_t& i, std::string_view backup,
                          std::size_t& j)
{
    if (realignNear(dat, i, backup, j) || realignFar(dat, i, backup, j))
        return;
    const std::string_view datLine = lineAt(dat, i);
    const std::string_view ownLine = lineAt(backup, j);
    skip(1);
    own(ownLine);
    i += datLine.size();
    j += ownLine.size();
}

// A few lines missing, added or changed: every pair of the next lines of
// each, fewest lines passed over first.
bool BackupMerge::realignNear(std::string_view dat, std::size_t& i, std::string_view backup,
                              std::size_t& j)
{
    constexpr std::size_t reach = 8;
    std::array<std::size_t, reach + 1> datStarts{i};
    std::array<std::size_t, reach + 1> ownStarts{j};
    std::size_t datLines = 0;
    std::size_t ownLines = 0;
    for (; datLines < reach && datStarts[datLines] < dat.size(); ++datLines)
        datStarts[datLines + 1] = datStarts[datLines] + lineAt(dat, datStarts[datLines]).size();
    for (; ownLines < reach && ownStarts[ownLines] < backup.size(); ++ownLines)
        ownStarts[ownLines + 1] = ownStarts[ownLines] + lineAt(backup, ownStarts[ownLines]).size();
    effort_ += 4 * (datStarts[datLines] - i + ownStarts[ownLines] - j);
    for (std::size_t passed = 1; passed < reach; ++passed) {
        for (std::size_t d = 0; d <= passed; ++d) {
            const std::size_t e = passed - d;
            if (d >= datLines || e >= ownLines
                || lineAt(dat, datStarts[d]) != lineAt(backup, ownStarts[e]))
                continue;
            skip(d);
            own(backup.substr(j, ownStarts[e] - j));
            i = datStarts[d];
            j = ownStarts[e];
            return true;
        }
    }
    return false;
}

// A longer run missing or added: the other copy's next line looked for
// within the next stretch of each.
bool BackupMerge::realignFar(std::string_view dat, std::size_t& i, std::string_view backup,
                             std::size_t& j)
{
    constexpr std::size_t stretch = std::size_t{64} << 10;
    // Where the line `line` stands in `bytes` after `from`, within the
    // stretch: found at the start of a line, and a torn line only at the end.
    const auto find = [&](std::string_view bytes, std::size_t from, std::string_view line) {
        const std::size_t end = std::min(bytes.size(), from + stretch);
        for (std::size_t at = from; at < end; ++at) {
            const void* hit = ::memmem(bytes.data() + at, end - at, line.data(), line.size());
            if (hit == nullptr)
                break;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
            if (bytes[at - 1] == '\n' && (line.back() == '\n' || at + line.size() == bytes.size())) {
                effort_ += at - from;
                return at;
            }
        }
        effort_ += end - from;
        return std::string_view::npos;
    };
    const std::string_view datLine = lineAt(dat, i);
    const std::string_view ownLine = lineAt(backup, j);
    const std::size_t added = find(backup, j + ownLine.size(), datLine);
    const std::size_t missing = find(dat, i + datLine.size(), ownLine);
    if (added == std::string_view::npos && missing == std::string_view::npos)
        return false;
    if (missing == std::string_view::npos
        || (added != std::string_view::npos && added - j <= missing - i)) {
        own(backup.substr(j, added - j));
        j = added;
    } else {
        skip(lineCount(dat.substr(i, missing - i)));
        i = missing;
    }
    return true;
}

RecordCopy BackupMerge::finish()
{
    sortStamps(own_, numbers_.size());
    // .dat's stamps of the lines shared, in their order (moving lines keeps
    // it), merged with the backup's own.
    auto stamps = std::make_shared<std::vector<Stamp>>();
    reserveLarge(*stamps, dat_.stamps->size() + own_.size());
    auto next = own_.begin();
    const std::vector<Stamp>& datStamps = *dat_.stamps;
    for (std::size_t k = 0; k < datStamps.size(); ++k) {
        // .dat's stamps go by record, so their lines jump about: each look
        // into the table is asked for well before it is needed.
        constexpr std::size_t ahead = 16;
        if (k + ahead < datStamps.size())
            __builtin_prefetch(&movedTo_[datStamps[k + ahead].line]);
        Stamp stamp = datStamps[k];
        const std::uint32_t moved = movedTo_[stamp.line];
        if (moved == 0)
            continue;
        stamp.line = moved;
        for (; next != own_.end() && byRecordThenLine(*next, stamp); ++next)
            stamps->push_back(*next);
        stamps->push_back(stamp);
    }
    stamps->insert(stamps->end(), next, own_.end());
    copy_.emptyRecords = emptyRecords(*stamps);
    copy_.stamps = std::move(stamps);
    return std::move(copy_);
}

} // namespace

RecordCopy readBackup(const std::filesystem::path& file, std::size_t offset, std::string_view kept,
                      const RecordCopy& dat, std::string_view datBytes, NumberTable& numbers)
{
    const std::string_view datRest = datBytes.substr(offset);
    const std::size_t tail = commonTail(datRest, kept);
    BackupMerge merge(file, dat, numbers);
    merge.share(datBytes.substr(0, offset));
    merge.mergeMiddle(datRest.substr(0, datRest.size() - tail), kept.substr(0, kept.size() - tail));
    merge.share(datRest.substr(datRest.size() - tail));
    return merge.finish();
}

} // namespace stampora::records
