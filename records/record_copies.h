#pragma once

// One folder's three record files read back: each file read whole under a
// shared lock, split into lines and each line read as a record or kept as
// a bad line with the reason.
#include "core/record_line.h"
#include "core/time_texts.h"
#include "records/calendar.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// A record file or folder that cannot be read; what() names it and says why.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Employee numbers, each held once; a record refers to its number by index.
class NumberTable {
public:
    // Copies and moves are plain: each text is held by value, and an id
    // stays its index.
    std::uint32_t add(std::string_view number);
    const std::string& text(std::uint32_t id) const { return texts_[id]; }
    std::size_t size() const { return texts_.size(); }

private:
    void grow();

    // Looked up once for every line read: open addressing, each slot an id
    // plus one or 0 for none, the table at most half full.
    std::vector<std::uint32_t> slots_;
    // A deque keeps each text where it is as more are added.
    std::deque<std::string> texts_;
};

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
    std::string shown;                 // its bytes, safe to print (see shownBytes)
};

struct RecordCopy {
    std::filesystem::path path;
    bool exists = false;
    std::size_t lines = 0;             // lines ended by LF; a torn last line is not counted
    std::size_t emptyRecords = 0;
    std::vector<BadLine> badLines;     // in file order; a torn last line comes last
    // Every well-formed line, ordered byRecordThenLine. Copies of the same
    // bytes share one list, read once.
    std::shared_ptr<const std::vector<Stamp>> stamps = std::make_shared<std::vector<Stamp>>();
};

struct RecordFolder {
    std::filesystem::path directory;
    std::array<RecordCopy, 3> copies;  // in the order of recordFileNames

    bool anyCopy() const;
};

// Reads the three record files of `directory`. A missing file is a copy that
// does not exist; anything else that stops a file from being read throws
// ReadError. Takes each file's shared fcntl lock while reading it, so a
// clock appending at that moment is waited for; opens nothing for writing.
RecordFolder readFolder(const std::filesystem::path& directory, NumberTable& numbers);

// The record's line as text, as it would be written, without CR LF; a
// backslash doubled as shownBytes does.
std::string shownRecord(const Stamp& stamp, const NumberTable& numbers);

// Bytes of a line made safe to print: printable ASCII and characters of code
// page 932 as themselves, a backslash doubled, CR, LF and TAB as \r \n \t,
// anything else as \xHH. At most `limit` bytes are shown; a longer line
// ends in an ellipsis and its length.
std::string shownBytes(std::string_view bytes, std::size_t limit = 120);

} // namespace stampora::records
