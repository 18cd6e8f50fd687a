#pragma once

// Record files' contents made safe to print in a report, a warning or a
// window: a line's bytes, whatever they are, and a record as its line.
#include <cstddef>
#include <string>
#include <string_view>

namespace stampora::records {

class NumberTable;
struct Stamp;

// The record's line as text, as it would be written, without CR LF; a
// backslash doubled as shownBytes does.
std::string shownRecord(const Stamp& stamp, const NumberTable& numbers);

// Bytes of a line made safe to print: printable ASCII and characters of code
// page 932 as themselves, a backslash doubled, CR, LF and TAB as \r \n \t,
// anything else as \xHH. At most `limit` bytes are shown; a longer line
// ends in an ellipsis and its length.
std::string shownBytes(std::string_view bytes, std::size_t limit = 120);

} // namespace stampora::records
