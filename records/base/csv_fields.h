#pragma once

// CSV records as a spreadsheet saves them (RFC 4180 quoting: a field in
// quotation marks may hold commas, line breaks and "" for one quotation
// mark), read from and written to bytes. Only the ASCII bytes , " CR LF
// carry structure, and none of them can be part of a multi-byte character
// in UTF-8 or code page 932, so the bytes are split before they are decoded.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// Why bytes are not CSV, and on which record.
class CsvError : public std::runtime_error {
public:
    CsvError(int line, const std::string& reason)
        : std::runtime_error(reason), line_(line)
    {
    }
    int line() const { return line_; }

private:
    int line_ = 0;
};

struct CsvRecord {
    std::vector<std::string> fields; // the bytes of each, quotes undone
    int line = 0; // the file's 1-based line the record starts on
};

struct CsvTable {
    std::vector<CsvRecord> records;
    // How the first record ended: CR LF, LF, or nothing when no record ended
    // with a line break.
    std::optional<bool> crlf;
};

// The records of `bytes`. A record ends at LF or CR LF (a lone CR is part
// of its field) or at the end of the bytes; an empty line is a record of
// one empty field. Throws CsvError for a quotation mark left open and for
// anything but a comma or a line end after a closing quotation mark, and
// for a record of more than `mostFields` fields, found as soon as it is
// passed (a line of millions of commas costs nothing to refuse).
CsvTable readCsv(std::string_view bytes, std::size_t mostFields = SIZE_MAX);

// Appends `field` to `out`, in quotation marks when it holds a comma, a
// quotation mark, CR or LF, or when `quote` asks for them.
void appendCsvField(std::string& out, std::string_view field, bool quote = false);

// A spreadsheet opening a CSV runs a field that begins with =, +, -, @, a
// tab or a carriage return as a formula, and shows a value nobody entered.
// Such a field is written after an apostrophe, which the spreadsheet takes
// as "text follows" and does not show. So that the way back is exact, a
// field of apostrophes before such a character gets one more as well.
bool takenForFormula(std::string_view field);
// `field` as it is written: after an apostrophe when takenForFormula.
std::string spreadsheetText(std::string_view field);
// The inverse: the field as it was entered. A field written without an
// apostrophe before (by a writer that did not add one) is unchanged unless
// it begins with an apostrophe that spreadsheetText would have added.
std::string_view enteredText(std::string_view written);

} // namespace stampora::records
