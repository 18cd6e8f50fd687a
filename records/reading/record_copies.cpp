#include "records/reading/record_copies.h"

#include "records/base/system_reason.h"
#include "core/record_journal.h"
#include "core/time_texts.h"
#include "records/reading/backup_comparison.h"
#include "records/reading/copy_moment.h"
#include "records/base/calendar.h"
#include "records/reading/file_reading.h"
#include "records/base/large_blocks.h"
#include "records/reading/number_table.h"
#include "records/reading/shown_texts.h"
#include "records/base/utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace stampora::records {
namespace {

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

} // namespace

std::uint32_t lineNumber(std::size_t n, const std::filesystem::path& file)
{
    if (n > std::numeric_limits<std::uint32_t>::max())
        throwReadError(file, "行が多すぎます");
    return static_cast<std::uint32_t>(n);
}

namespace {

// The lines of `bytes`, numbered from `firstLine`, each given to `good`
// with its number when it is a record, listed or counted in `copy` when it
// is not. Gives the count of lines read, a torn last line included.
template <class Good>
std::size_t readLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy, Good good)
{
    RecordLineReader reader;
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
        const bool tooLong = fault == LineFault::None && !fitsInCell(reader.number());
        if (torn || fault != LineFault::None || tooLong) {
            if (torn || copy.listsNextBadLine())
                copy.badLines.push_back({number, fault, torn, tooLong, shownBytes(text)});
            else
                copy.countBadLine(number);
            continue;
        }
        good(reader, number);
    }
    return line - firstLine;
}

// Of `read` lines of `bytes`, those ended by LF.
std::size_t endedLines(std::string_view bytes, std::size_t read)
{
    return bytes.empty() || bytes.back() == '\n' ? read : read - 1;
}

} // namespace

void RecordCopy::countBadLine(std::uint32_t line)
{
    if (moreBadLines.count++ == 0)
        moreBadLines.first = line;
    moreBadLines.last = line;
}

std::size_t parseLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy,
                       std::vector<Stamp>& stamps, NumberTable& numbers)
{
    // Lines written minutes apart share their date: its day is worked out
    // once for all of them.
    LocalDateTime lastDate;
    std::int32_t lastDay = 0;
    bool anyDate = false;
    const std::size_t read = readLines(bytes, firstLine, copy, [&](const RecordLineReader& reader,
                                                                   std::uint32_t line) {
        Stamp stamp;
        stamp.number = numbers.add(reader.number());
        stamp.line = line;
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
    });
    return endedLines(bytes, read);
}

void findBadLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy)
{
    readLines(bytes, firstLine, copy, [](const RecordLineReader&, std::uint32_t) {});
}

// Stamps come in line order, which is time order but where clocks sharing a
// folder took turns: one counting pass spreads them by number, keeping that
// order, and each number's stamps are sorted only where they are not in
// order yet.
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

bool RecordFolder::anyCopy() const
{
    return std::any_of(copies.begin(), copies.end(), [](const RecordCopy& c) { return c.exists; });
}

RecordFolder readFolder(const std::filesystem::path& directory, NumberTable& numbers,
                        const LockWaiting& wait)
{
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0)
        throwReadError(directory, "フォルダを開けません（" + systemReason(errno) + "）");
    if (!S_ISDIR(info.st_mode))
        throwReadError(directory, "フォルダではありません");

    // Each copy as it was at one moment: a clock appending meanwhile makes
    // no difference between them.
    const std::array<std::size_t, 3> lengths = copyLengths(directory, wait);
    RecordFolder folder;
    folder.directory = directory;
    // The backups normally hold the same bytes as .dat: then what was read
    // from .dat holds for them too.
    FileBytes dat;
    FileBytes backup;
    for (std::size_t i = 0; i < recordFileNames.size(); ++i) {
        const std::filesystem::path file = directory / recordFileNames[i];
        FileBytes& bytes = i == 0 ? dat : backup;
        const FileReading reading =
            readWhole(file, bytes, i == 0 ? std::string_view() : dat.view(), wait, lengths[i]);
        switch (reading.result) {
        case ReadResult::Missing:
            folder.copies[i].path = file;
            break;
        case ReadResult::SameAsReference:
            folder.copies[i] = folder.copies[0];
            folder.copies[i].path = file;
            break;
        case ReadResult::Bytes:
            folder.copies[i] = i > 0 && folder.copies[0].exists
                ? readBackup(file, reading.offset, bytes.view(), folder.copies[0], dat.view(),
                             numbers)
                : readCopy(file, bytes.view(), numbers);
            break;
        }
    }
    return folder;
}

} // namespace stampora::records
