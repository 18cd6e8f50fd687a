#pragma once

// The corrections file, stampora-corrections.csv, one per record folder,
// beside the three record files: stamps added (追加) and voided (取消) by the
// office, each with who, when and why. A spreadsheet opens it as it is:
// UTF-8 with a BOM, CR LF line ends, the header as line 1, then one line per
// corrected stamp with the columns
//   修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値
// A field holding a comma or a quotation mark is quoted, its quotation
// marks doubled; no field holds a line break or another control character.
// A field a spreadsheet would run as a formula (=1+1, @SUM(…)) is written
// after an apostrophe and read back without it (spreadsheetText and
// enteredText, csv_fields.h), so that the file opened in a spreadsheet shows
// what was entered; the 検査値 covers the field as written.
//
// The 検査値 chains the lines. A line's is sha256Hex of
//   the previous 検査値 (64 ASCII hex digits), or for the first line after
//   the header the header line's bytes (BOM, header, CR LF: correctionsHead),
// followed by
//   the line's own bytes from its first byte up to and including the comma
//   before its 検査値 (no CR LF, no 検査値).
// "The previous 検査値" is that of the last line before it that ends in a
// comma and 64 hex digits, whether or not that line is otherwise readable.
// A line also verifies against the 検査値 of the last line that verified,
// and against that of one of the few lines before it that no line has
// chained to yet. So a line changed or inserted later fails its own check,
// a line removed fails the next line's, a line repeated fails its own, and
// only those lines are reported and skipped; a torn or unreadable line
// without a 検査値 breaks nothing after it. A line that chains to one a
// few lines after it has been moved up (or those lines down): it is named
// as out of its place, and skipped, and the lines around it stay.
// Anyone can work out a 検査値: it shows an accident or a careless edit,
// not who wrote a line.
#include "core/record_line.h"
#include "records/reading/reading_lock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

inline constexpr std::string_view correctionsFileName = "stampora-corrections.csv";

// The first line: the BOM, the header and CR LF.
inline constexpr std::string_view correctionsHead =
    "\xEF\xBB\xBF"
    "修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値\r\n";

// The columns, in their order; a finding names one by its index.
inline constexpr int correctionColumns = 9;
enum CorrectionColumn : int { MadeAtColumn, ByColumn, LoginColumn, ActionColumn, NumberColumn,
                              StampedAtColumn, KindColumn, ReasonColumn, ChecksumColumn };
std::string_view columnName(int column);

// The years a corrected stamp may fall in: a stamp outside them is a typing
// slip, and would stretch a timesheet without a period over centuries.
inline constexpr int firstCorrectionYear = 1900;
inline constexpr int lastCorrectionYear = 2099;

// A file that cannot be read or written; what() is one Japanese line naming
// the file and the reason.
class CorrectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CorrectionAction : unsigned char { Add, Void };

// "追加" and "取消", and back (exactly those words).
std::string_view actionWord(CorrectionAction action);
std::optional<CorrectionAction> actionOf(std::string_view word);

// One valid line of the file.
struct Correction {
    std::uint32_t line = 0;      // as a text editor numbers it: the header is line 1
    std::string madeAt;          // 修正日時, "2026-12-13T10:15:30+09:00"
    std::string by;              // 修正者
    std::string login;           // ログイン
    CorrectionAction action = CorrectionAction::Add;
    std::string number;          // 社員番号, as the records hold it
    std::int64_t minute = 0;     // 日時, as stampMinute counts it
    StampKind kind = StampKind::ClockIn; // 区分
    std::string reason;          // 理由
    std::string checksum;        // 検査値
    std::string text;            // the line's bytes without CR LF
};

// Why a line, or the file, is not taken.
enum class CorrectionFault : unsigned char {
    WrongHeader,      // does not start with correctionsHead: not a corrections file
    HeaderCut,        // holds only the start of correctionsHead: cut while being begun
    Torn,             // the last line without its line end, or a line with a CR but no LF after it
    NoCrLf,           // ends in LF without CR
    NotUtf8,          // a byte sequence UTF-8 does not allow
    ControlCharacter, // a control character other than the line end
    NotNineFields,    // not nine fields, or a quotation mark out of place
    BadField,         // the field `column` does not hold what its column holds
    FieldTooLong,     // the field `column` is longer than a workbook's cell holds
    ChecksumMismatch, // the 検査値 does not match: changed, inserted, or a line before it removed
    OutOfPlace,       // chains to the line `after`, which stands below it: the lines were reordered
    NothingToVoid,    // a 取消 that finds no stamp to take away (found by applyCorrections)
};

struct CorrectionFinding {
    std::filesystem::path file;
    std::uint32_t line = 0;      // 1 for the file as a whole and its header
    CorrectionFault fault = CorrectionFault::WrongHeader;
    int column = -1;             // for BadField and FieldTooLong: the column's index
    std::string shown;           // the line's bytes, safe to print (shownBytes)
    std::uint32_t after = 0;     // for OutOfPlace: the line it belongs after
};

// "stampora-corrections.csv 4 行目: 検査値が合いません（…）: <shown>".
std::string findingText(const CorrectionFinding& finding);

struct CorrectionsFile {
    std::filesystem::path path;
    bool exists = false;
    // Holds its head; false for a missing file, one of 0 bytes and one whose
    // head was cut (the next append writes it, or what is missing of it).
    bool begun = false;
    std::vector<Correction> corrections;       // in file order
    std::vector<CorrectionFinding> findings;   // in file order
    // What the next line chains to: the last 検査値 in the file, or
    // correctionsHead (see the overview above).
    std::string chainTail = std::string(correctionsHead);
};

// Why `field` (as entered, its apostrophe taken off) cannot stand in
// `column`: BadField or FieldTooLong; nothing when it can. The one rule
// for what a line may hold, for the reader and the writer alike. A text
// column holds something other than spaces; 日時 is a real minute of
// firstCorrectionYear..lastCorrectionYear.
std::optional<CorrectionFault> fieldFault(int column, std::string_view field);

// Reads the bytes of a corrections file, named `path` in the findings.
// Never throws for any bytes but std::bad_alloc.
CorrectionsFile parseCorrections(std::string_view bytes, const std::filesystem::path& path);

// Reads `folder`'s corrections file under a shared fcntl lock, so an append
// under way is waited for. A missing file is one that does not exist. Only
// a regular file is read: a symbolic link (it could lead to a record file),
// a FIFO (it would block), a folder or a device throws CorrectionError,
// naming the file and why, as does a file that cannot be opened or read or
// does not fit in memory; so does a writer's lock not released as `wait`
// says (ReadError).
CorrectionsFile readCorrections(const std::filesystem::path& folder, const LockWaiting& wait = {});

// One line of the file for a correction, CR LF included, its 検査値 chained
// to `chainTail`: the fields as entered (the caller has checked them, see
// corrections_append.h), each after an apostrophe where a spreadsheet
// would take it for a formula, number and time as they stand in `stamp`.
struct CorrectionFields {
    std::string_view madeAt;
    std::string_view by;
    std::string_view login;
    CorrectionAction action = CorrectionAction::Add;
    const StampRecord* stamp = nullptr;
    std::string_view reason;
};
std::string correctionLine(const CorrectionFields& fields, std::string_view chainTail);

// The 検査値 a line ends in: its last 64 bytes before CR LF when they are
// hex digits after a comma; empty otherwise. `line` without CR LF.
std::string_view storedChecksum(std::string_view line);

} // namespace stampora::records
