#pragma once

// One folder's three record files read back: each file read whole under a
// shared lock, split into lines and each line read as a record or kept as
// a bad line with the reason. A backup that differs from .dat is read
// partly from .dat's reading (records/backup_comparison.h).
#include "core/record_line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What readers of the copies use with them, so that including this header
// is enough for them.
#include "core/time_texts.h"
#include "records/base/calendar.h"
#include "records/reading/file_reading.h"
#include "records/reading/number_table.h"
#include "records/reading/shown_texts.h"

namespace stampora::records {

// One well-formed line in 16 bytes: a million of them cost little.
struct Stamp {
    std::int32_t day = 0;              // days since 1970-01-01, the stamp's own calendar
    std::uint16_t minuteOfDay = 0;
    std::optional<StampKind> kind;     // none for an empty record
    std::uint32_t number = 0;          // index in the NumberTable
    std::uint32_t line = 0;            // 1-based line number in its file

    bool empty() const { return !kind; }
    // Minutes since 1970-01-01 00:00.
    std::int64_t minute() const { return std::int64_t{day} * 1440 + minuteOfDay; }
    // The record itself, without where it stands.
    bool sameRecord(const Stamp& other) const
    {
        return number == other.number && day == other.day && minuteOfDay == other.minuteOfDay
            && kind == other.kind;
    }
};

// Orders stamps by record (number, time, kind), then by line: equal
// records stand together, and each number's stamps in time order. Inline: a
// sort calls it many million times.
inline bool byRecordThenLine(const Stamp& a, const Stamp& b)
{
    if (a.number != b.number)
        return a.number < b.number;
    if (a.day != b.day)
        return a.day < b.day;
    if (a.minuteOfDay != b.minuteOfDay)
        return a.minuteOfDay < b.minuteOfDay;
    const int kindA = a.kind ? static_cast<int>(*a.kind) : -1;
    const int kindB = b.kind ? static_cast<int>(*b.kind) : -1;
    if (kindA != kindB)
        return kindA < kindB;
    return a.line < b.line;
}

struct BadLine {
    std::uint32_t line = 0;            // 1-based
    LineFault fault = LineFault::None;
    bool torn = false;                 // the last line, cut off before its LF
    // A record whose number no cell of a workbook can hold (cell_texts.h):
    // no clock writes one, and no timesheet could show it.
    bool numberTooLong = false;
    std::string shown;                 // its bytes, safe to print (see shownBytes)
};

// A copy's bad lines are listed up to this many; the rest are counted, so
// that a file of nothing but bad lines costs little more than its size.
inline constexpr std::size_t listedBadLines = 1000;

// The bad lines of a copy past those listed, torn last line aside: how many
// and the lines where the first and the last of them stand.
struct BadLineRun {
    std::size_t count = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

struct RecordCopy {
    std::filesystem::path path;
    bool exists = false;
    std::size_t lines = 0;             // lines ended by LF; a torn last line is not counted
    std::size_t emptyRecords = 0;
    // The first listedBadLines bad lines, in file order; a torn last line,
    // listed always, comes last.
    std::vector<BadLine> badLines;
    BadLineRun moreBadLines;           // those not listed
    // Every well-formed line, ordered byRecordThenLine. Copies of the same
    // bytes share one list, read once.
    std::shared_ptr<const std::vector<Stamp>> stamps = std::make_shared<std::vector<Stamp>>();

    // Listed and not, torn line included.
    std::size_t badLineCount() const { return badLines.size() + moreBadLines.count; }
    // Whether the next bad line, not torn, is listed; if not, countBadLine.
    bool listsNextBadLine() const { return badLines.size() < listedBadLines; }
    void countBadLine(std::uint32_t line);
};

struct RecordFolder {
    std::filesystem::path directory;
    std::array<RecordCopy, 3> copies;  // in the order of recordFileNames

    bool anyCopy() const;
};

// Reads the three record files of `directory`, as they were at one moment
// (records/copy_moment.h). A missing file is a copy that does not exist;
// anything else that stops a file from being read throws ReadError. Takes
// each file's shared fcntl lock while reading it, so a clock appending at
// that moment is waited for, as `wait` says; opens nothing for writing.
RecordFolder readFolder(const std::filesystem::path& directory, NumberTable& numbers,
                        const LockWaiting& wait = {});

// The steps of reading a copy's lines, shared with the reading of a backup.

// `n` as a line number of `file`; throws ReadError past 2^32 - 1.
std::uint32_t lineNumber(std::size_t n, const std::filesystem::path& file);

// Reads the lines of `bytes`, numbered from `firstLine`: the bad ones into
// `copy` (listed or counted), the stamps, in line order, onto `stamps`. A last line without LF
// is torn, so `bytes` must end the file or end with a LF. Gives the count
// of lines ended by LF.
std::size_t parseLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy,
                       std::vector<Stamp>& stamps, NumberTable& numbers);

// Reads the lines of `bytes`, numbered from `firstLine`, for their bad
// lines alone, into `copy`, as parseLines does; gives nothing else.
void findBadLines(std::string_view bytes, std::uint32_t firstLine, RecordCopy& copy);

// Orders stamps, given in line order, byRecordThenLine; `numberCount` is
// the count of numbers they refer to.
void sortStamps(std::vector<Stamp>& stamps, std::size_t numberCount);

// The count of empty records among `stamps`.
std::size_t emptyRecords(const std::vector<Stamp>& stamps);

} // namespace stampora::records
