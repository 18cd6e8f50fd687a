#pragma once

// The corrections file, stampora-corrections.csv, one per record folder,
// beside the three record files: stamps added (追加) and voided (取消) by the
// office, each with who, when and why. A spreadsheet opens it as it is:
// UTF-8 with a BOM, CR LF line ends, the header as line 1, then one line per
// corrected stamp with the columns
//   修正日時,修正者,ログイン,操作,社員番号,日時,区分,理由,検査値
// A field holding a comma or a quotation mark is quoted, its quotation
// marks doubled; no field holds a line break or another control character.
//
// The 検査値 chains the lines. A line's is sha256Hex of
//   the previous 検査値 (64 ASCII hex digits), or for the first line after
//   the header the header line's bytes (BOM, header, CR LF: correctionsHead),
// followed by
//   the line's own bytes from its first byte up to and including the comma
//   before its 検査値 (no CR LF, no 検査値).
// "The previous 検査値" is that of the last line before it that ends in a
// comma and 64 hex digits, whether or not that line is otherwise readable.
// A line also verifies against the 検査値 of the last line that verified.
// So a line changed or inserted later fails its own check, a line removed
// fails the next line's, and only those lines are reported and skipped; a
// torn or unreadable line without a 検査値 breaks nothing after it.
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
std::string_view columnName(int column);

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
    Symlink,          // the file is a symbolic link (it could lead to a record file)
    NotRegularFile,   // a folder, a device, ...
    WrongHeader,      // does not start with correctionsHead: not a corrections file
    HeaderCut,        // holds only the start of correctionsHead: cut while being begun
    Torn,             // the last line, without its line end
    NoCrLf,           // ends in LF without CR
    NotUtf8,          // a byte sequence UTF-8 does not allow
    ControlCharacter, // a control character other than the line end
    NotNineFields,    // not nine fields, or a quotation mark out of place
    BadField,         // the field `column` does not hold what its column holds
    FieldTooLong,     // the field `column` is longer than a workbook's cell holds
    ChecksumMismatch, // the 検査値 does not match: changed, inserted, or a line before it removed
    NothingToVoid,    // a 取消 that finds no stamp to take away (found by applyCorrections)
};

struct CorrectionFinding {
    std::filesystem::path file;
    std::uint32_t line = 0;      // 1 for the file as a whole and its header
    CorrectionFault fault = CorrectionFault::WrongHeader;
    int column = -1;             // for BadField: the column's index
    std::string shown;           // the line's bytes, safe to print (shownBytes)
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

// Reads the bytes of a corrections file, named `path` in the findings.
// Never throws for any bytes.
CorrectionsFile parseCorrections(std::string_view bytes, const std::filesystem::path& path);

// Reads `folder`'s corrections file under a shared fcntl lock, so an append
// under way is waited for. A missing file is one that does not exist; a
// symbolic link or a non-file is a finding, not followed and not read.
// Throws CorrectionError when the file cannot be read, ReadError when the
// writer's lock is not released as `wait` says.
CorrectionsFile readCorrections(const std::filesystem::path& folder, const LockWaiting& wait = {});

// One line of the file for a correction, CR LF included, its 検査値 chained
// to `chainTail`: the fields as they are (the caller has checked them,
// see corrections_append.h), number and time as they stand in `stamp`.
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
