/*
 * Splits CSV bytes into records of unquoted fields, writes fields back with quoting, and guards
 * fields against being run as spreadsheet formulas. readCsv drives readField one field at a time
 * over a shared position. It consumes the comma or line end that readField stops on and counts the
 * line breaks inside quotes to track each record's line.
 */
#include "records/base/csv_fields.h"

#include <algorithm>
#include <cstdint>

namespace stampora::records {
namespace {

// Reads one field starting at `i`, leaving `i` on the comma, the line end or
// the end of the bytes that follows it; `breaks` counts the line breaks
// inside quotation marks, for the file's line numbers.
std::string readField(std::string_view s, std::size_t& i, int line, int& breaks)
{
    std::string field;
    // Only a quotation mark as the field's first byte opens a quoted field; one later in an
    // unquoted field is kept as an ordinary byte.
    if (i < s.size() && s[i] == '"') {
        ++i;
        for (;;) {
            const std::size_t quote = s.find('"', i);
            if (quote == std::string_view::npos)
                throw CsvError(line, "引用符が閉じていません");
            const std::string_view part = s.substr(i, quote - i);
            breaks += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
            field.append(part);
            i = quote + 1;
            // A doubled quotation mark stands for one, and the quoted part goes on; anything else
            // has closed it.
            if (i < s.size() && s[i] == '"') {
                field += '"';
                ++i;
                continue;
            }
            break;
        }
        // After the closing mark only a comma, LF, CR LF or the end may follow, so a lone CR there
        // is refused.
        const bool ends = i == s.size() || s[i] == ',' || s[i] == '\n'
                          || (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n');
        if (!ends)
            throw CsvError(line, "引用符で囲んだ欄の後に余分な文字があります");
        return field;
    }
    const std::size_t stop = s.find_first_of(",\n", i);
    const std::size_t end = stop == std::string_view::npos ? s.size() : stop;
    // A CR belongs to the line end only right before its LF.
    const bool crlf = end < s.size() && s[end] == '\n' && end > i && s[end - 1] == '\r';
    field.append(s.substr(i, end - i - (crlf ? 1 : 0)));
    // i is left on the CR of a CR LF, so readCsv sees the CR and steps over both bytes.
    i = crlf ? end - 1 : end;
    return field;
}

} // namespace

CsvTable readCsv(std::string_view s, std::size_t mostFields)
{
    CsvTable table;
    std::size_t i = 0;
    int line = 1;
    while (i < s.size()) {
        CsvRecord record;
        record.line = line;
        int breaks = 0;
        for (;;) {
            // Checked before each field is read, so with mostFields 3 the line a,b,c passes and
            // a,b,c,d is refused on reaching d.
            if (record.fields.size() == mostFields)
                throw CsvError(line, "欄が " + std::to_string(mostFields) + " を超えています");
            record.fields.push_back(readField(s, i, line + breaks, breaks));
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < s.size()) {
            const bool crlf = s[i] == '\r';
            if (!table.crlf)
                table.crlf = crlf;
            i += crlf ? 2 : 1;
        }
        table.records.push_back(std::move(record));
        line += 1 + breaks;
    }
    return table;
}

bool takenForFormula(std::string_view field)
{
    const std::size_t first = field.find_first_not_of('\'');
    return first != std::string_view::npos
        && std::string_view("=+-@\t\r").find(field[first]) != std::string_view::npos;
}

std::string spreadsheetText(std::string_view field)
{
    return takenForFormula(field) ? "'" + std::string(field) : std::string(field);
}

std::string_view enteredText(std::string_view written)
{
    // Undoes spreadsheetText exactly: "'=1" is written as "''=1", and stripping one apostrophe
    // here gives "'=1" back, while "'abc" keeps its apostrophe.
    if (written.starts_with('\'') && takenForFormula(written.substr(1)))
        return written.substr(1);
    return written;
}

void appendCsvField(std::string& out, std::string_view field, bool quote)
{
    if (!quote && field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace stampora::records
