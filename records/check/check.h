#pragma once

// The check of one folder's three copies: the bad lines of each, and every
// record that one copy holds more often than another.
#include "records/base/calendar.h"
#include "records/corrections/corrections_file.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// A stamp's record as two numbers that order as byRecordThenLine orders
// records (number, day, minute, kind): the walk below compares a few
// million of them.
struct RecordKey {
    std::uint64_t high = 0;  // number, then day with its sign bit turned
    std::uint64_t low = 0;   // minute of the day, then kind (0 for none)

    explicit RecordKey(const Stamp& s)
        : high(std::uint64_t{s.number} << 32
               | (static_cast<std::uint32_t>(s.day) ^ std::uint32_t{0x80000000}))
        , low(std::uint64_t{s.minuteOfDay} << 8
              | (s.kind ? static_cast<std::uint64_t>(*s.kind) + 1 : 0))
    {
    }
    auto operator<=>(const RecordKey&) const = default;
};

// Calls `visit` once for each record that any existing copy holds, with the
// stamps of that record in each copy (empty for a copy that does not hold it
// or does not exist), in line order. Records come in byRecordThenLine order.
template <class Visit>
void forEachRecord(const RecordFolder& folder, Visit visit)
{
    // Each head's key is made once a record: a walk over copies that
    // differ takes a few million of them.
    std::array<const Stamp*, 3> at{};
    std::array<const Stamp*, 3> end{};
    for (std::size_t c = 0; c < 3; ++c) {
        at[c] = folder.copies[c].stamps->data();
        end[c] = at[c] + folder.copies[c].stamps->size();
    }
    for (;;) {
        // The smallest record at the head of any copy.
        std::array<RecordKey, 3> heads{RecordKey(Stamp{}), RecordKey(Stamp{}), RecordKey(Stamp{})};
        const RecordKey* first = nullptr;
        for (std::size_t c = 0; c < 3; ++c) {
            if (at[c] == end[c])
                continue;
            heads[c] = RecordKey(*at[c]);
            if (first == nullptr || heads[c] < *first)
                first = &heads[c];
        }
        if (first == nullptr)
            return;
        const RecordKey record = *first;
        std::array<std::span<const Stamp>, 3> held;
        for (std::size_t c = 0; c < 3; ++c) {
            if (at[c] == end[c] || heads[c] != record)
                continue;
            const Stamp* past = at[c] + 1;
            while (past != end[c] && RecordKey(*past) == record)
                ++past;
            held[c] = std::span<const Stamp>(at[c], past);
            at[c] = past;
        }
        visit(held);
    }
}

// A record the existing copies hold a different number of times: where each
// copy holds it. A different order of lines is no difference.
struct CopyDifference {
    Stamp record;                                      // its line is the first where it stands
    std::array<std::vector<std::uint32_t>, 3> lines;   // per copy, 1-based
};

// In the order the records first stand in the files: .dat's, then .bak's,
// then .bak1's; only the first `most` of them, the rest only counted into
// `count` when given (every difference, listed or not).
std::vector<CopyDifference> differences(const RecordFolder& folder,
                                        std::size_t most = static_cast<std::size_t>(-1),
                                        std::size_t* count = nullptr);

// The differences a check lists; the rest are counted, so that copies that
// hardly agree cost little more than their size.
inline constexpr std::size_t listedDifferences = 1000;

// How many records differences would give, without listing them.
std::size_t differenceCount(const RecordFolder& folder);

struct FolderCheck {
    std::size_t missingCopies = 0;
    std::size_t badLines = 0;      // torn last lines included
    std::size_t tornLines = 0;
    std::size_t differences = 0;
    std::size_t emptyRecords = 0;
    std::size_t correctionFindings = 0; // the corrections file's, see folder_corrections.h

    bool sound() const
    {
        return missingCopies == 0 && badLines == 0 && differences == 0 && correctionFindings == 0;
    }
    // Several folders' counts together.
    FolderCheck& operator+=(const FolderCheck& other);
};

// What the check says about one folder, one finding at a time, for the
// report and for a window that lists them.
enum class FindingKind {
    CopyLines,    // a copy's line count and empty records
    MissingCopy,  // a copy that does not exist
    BadLine,      // a line that is not a record
    TornLine,     // the last line, cut off before its LF
    MoreBadLines, // a copy's bad lines past those listed: their count and where they stand
    MoreDifferences, // the differences past those listed: their count
    LongNumber,   // a record whose number no cell of a workbook holds
    Difference,   // a record the copies hold a different number of times
};

struct Finding {
    FindingKind kind = FindingKind::CopyLines;
    std::size_t copy = 0;     // the copy it is about; for a difference, the first holding it
    std::uint32_t line = 0;   // 1-based in that copy; 0 when it is about the whole copy;
                              // for MoreBadLines, the first of them
    std::string what;         // in Japanese: the count, the reason, or where each copy holds it
    std::string shown;        // the line's bytes, or the record, safe to print; may be empty
    // The days it is about: a difference's record's day; a bad line's,
    // as badLineDays bounds them (finding_period.h); none for a whole file.
    DateRange days;
    LineFault fault = LineFault::None; // a bad line's
    std::size_t count = 0;    // MoreBadLines, MoreDifferences: how many they stand for
};

struct FolderFindings {
    std::filesystem::path directory;
    std::array<std::filesystem::path, 3> files;   // the copies' paths, in recordFileNames order
    std::array<std::size_t, 3> badLinesOf{};      // per copy, torn lines included
    std::vector<Finding> findings;                // in the order of the report
    FolderCheck counts;
    // The corrections file, when it was read (folder_corrections.h).
    bool correctionsFile = false;                 // it exists
    std::size_t corrections = 0;                  // its readable lines
    std::vector<CorrectionFinding> correctionFindings;
};

// The folder's findings: each copy's lines or its absence, then every bad
// line copy by copy, then every difference.
FolderFindings findFaults(const RecordFolder& folder, const NumberTable& numbers);

// Why a line is not a record, in Japanese.
std::string faultText(const BadLine& line);

} // namespace stampora::records
