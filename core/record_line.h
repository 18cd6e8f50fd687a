#pragma once

// One record's line in the record files: three quoted fields, a comma
// between them, CR LF at the end, in code page 932. Written by recordLine,
// read back by parseRecordLine.
#include "core/time_texts.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace stampora {

enum class StampKind : unsigned char { ClockIn, GoOut, ComeBack, ClockOut };

// "出勤", "外出", "復帰", "退勤": also the captions of the stamp buttons.
std::string_view statusWord(StampKind kind);

// The kind whose status word is `word`, exactly.
std::optional<StampKind> stampKindOf(std::string_view word);

struct StampRecord {
    std::string number;
    std::string stampedAt;
    std::string status;

    bool operator==(const StampRecord&) const = default;
};

// The code page 932 bytes of the record's line, CR LF included. A character
// that code page 932 cannot represent, a control character or an invalid
// UTF-8 sequence becomes one '?'. Throws std::system_error only if the
// system's CP932 converter is missing.
std::string recordLine(const StampRecord& record);

// Why a line is not a record. When several apply, the first in this order
// is given.
enum class LineFault {
    None,
    NoLineEnd,        // the bytes do not end with CR LF
    NotCodePage932,   // a byte sequence that code page 932 does not assign
    ControlCharacter, // a control character before the CR LF (a NUL, a lone CR)
    NotThreeFields,   // not three quoted fields with a comma between them
    BadStampTime,     // the time is neither empty nor a real "YYYY/MM/DD HH:MM"
    BadStatus,        // the status is neither empty nor one of the four words
    HalfEmpty,        // a time without a status, or a status without a time
};

// The record, and its status and time as values (no kind for an empty
// record); all meaningful only when fault is None.
struct ParsedLine {
    StampRecord record;
    LineFault fault = LineFault::None;
    std::optional<StampKind> kind;
    LocalDateTime stampedAt;
};

// Reads one line as recordLine writes it, CR LF included, from the right:
// the status is what follows the last "," and the time what lies between
// it and the one before; the number is everything from the first quotation
// mark up to that, kept exactly as it is (quotation marks, commas and all).
// Every line recordLine gives reads back as a record whose line is that
// line. Throws std::system_error only if the system's CP932 converter is
// missing.
ParsedLine parseRecordLine(std::string_view bytes);

// Reads line after line as parseRecordLine reads each (it is what
// parseRecordLine uses), without building the record's strings: a file of
// a million lines then costs no allocation per line, and a date is read
// once for the lines in a row that share it.
class RecordLineReader {
public:
    // The line's fault; when None, the accessors give what it holds, until
    // the next read. Throws as parseRecordLine does.
    LineFault read(std::string_view bytes);

    // The number as UTF-8: a view into the line when its bytes are ASCII.
    std::string_view number() const { return number_; }
    // The time field's bytes, empty for an empty record.
    std::string_view stampedAtText() const { return stampedAtText_; }
    std::optional<StampKind> kind() const { return kind_; }
    // Meaningful only with a kind.
    const LocalDateTime& stampedAt() const { return stampedAt_; }

private:
    std::optional<LocalDateTime> readStampTime(std::string_view text);

    std::string decoded_;
    std::string_view number_;
    std::string_view stampedAtText_;
    std::optional<StampKind> kind_;
    LocalDateTime stampedAt_;
    // The "YYYY/MM/DD " of the last good time read, and its date: lines
    // written minutes apart share it, and it is not read again.
    std::array<char, 11> lastDay_{};
    std::optional<LocalDateTime> lastDate_;
};

} // namespace stampora
