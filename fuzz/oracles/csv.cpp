/*
 * Checks the timesheet's CSV writer by writing the sheet twice, in UTF-8 and in code page 932, and
 * reading the output back. parseCsv splits the UTF-8 text by the writer's own quoting rules and
 * stops through require at anything else. checkFields then wants a header plus one line per row,
 * one field per detail column, the column titles in the header, and each row's detailTexts field
 * for field. checkCsv also decodes the code page 932 output and requires it to say the same text,
 * but only when every name on the staff list survives code page 932.
 */
#include "fuzz/oracles/csv.h"

#include "core/cp932.h"
#include "fuzz/require.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/sheets/csv_writer.h"
#include "records/figures/timesheet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Each pass of the outer loop reads one field: an optional quoted part, then unquoted bytes up to
// a comma or CR. For example, "a""b",c followed by CR LF gives one line holding the fields a"b and
// c. Empty input gives no lines.
std::vector<std::vector<std::string>> parseCsv(std::string_view csv)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    std::size_t i = 0;
    while (i < csv.size()) {
        if (csv[i] == '"') {
            // Inside quotes a doubled quotation mark stands for one and reading goes on; a single
            // one closes the quotes and is skipped.
            for (++i;; ++i) {
                require(i < csv.size(), "a quoted CSV field is not closed", std::string(csv));
                if (csv[i] == '"') {
                    if (i + 1 < csv.size() && csv[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += csv[i];
            }
        }
        while (i < csv.size() && csv[i] != ',' && csv[i] != '\r') {
            require(csv[i] != '"' && csv[i] != '\n',
                    "a quotation mark or LF in an unquoted CSV field", std::string(csv));
            field += csv[i++];
        }
        // Every field must end at a comma or a CR, so text whose last line lacks CR LF fails here
        // rather than being dropped.
        require(i < csv.size(), "the CSV does not end in CR LF", std::string(csv));
        fields.push_back(std::move(field));
        field.clear();
        if (csv[i] == ',') {
            ++i;
            continue;
        }
        // substr gives only "\r" when the CR is the last byte, so a lone CR at the very end also
        // fails.
        require(csv.substr(i, 2) == "\r\n", "a CR without LF in the CSV", std::string(csv));
        i += 2;
        lines.push_back(std::move(fields));
        fields.clear();
    }
    return lines;
}

void checkFields(const Timesheet& sheet, const std::vector<std::vector<std::string>>& lines)
{
    // The first line is the header, so the CSV has exactly one line more than the sheet has rows.
    require(lines.size() == sheet.rows.size() + 1, "the CSV is not a header and one line per row",
            n(static_cast<std::int64_t>(lines.size())) + " lines for "
                + n(static_cast<std::int64_t>(sheet.rows.size())) + " rows");
    // Checking every line's width first lets the loops below index fields[c] by column without
    // going out of bounds.
    const Columns<DetailLine> columns = detailColumns();
    for (std::size_t l = 0; l < lines.size(); ++l)
        require(lines[l].size() == columns.size(), "a CSV line without a field for each column",
                "line " + n(static_cast<std::int64_t>(l + 1)));
    for (std::size_t c = 0; c < columns.size(); ++c)
        require(lines[0][c] == columns[c].title, "the CSV's header is wrong");
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const std::vector<std::string> texts =
            detailTexts(sheet.rows[r], sheet.numbers, sheet.staff.name(sheet.rows[r].number));
        const std::vector<std::string>& fields = lines[r + 1];
        // The number and the name alike.
        for (std::size_t c = 0; c < 2; ++c) {
            const std::string& text = texts[c];
            // A number or name starting with =, +, - or @ is expected with an apostrophe in front.
            // For example, the number -12 must appear as '-12, and 12 must appear as it stands.
            const bool formula
                = !text.empty() && std::string_view("=+-@").find(text[0]) != std::string_view::npos;
            require(fields[c] == (formula ? "'" + text : text),
                    "a CSV number or name is not itself, defused where a spreadsheet would run it",
                    shownBytes(fields[c]) + " for " + shownBytes(text));
        }
        // From the third column on, fields must match the row's texts byte for byte.
        for (std::size_t c = 2; c < texts.size(); ++c)
            require(fields[c] == texts[c], "a CSV field is not the row's text",
                    "line " + n(static_cast<std::int64_t>(r + 2)) + " field "
                        + n(static_cast<std::int64_t>(c + 1)) + ": " + fields[c] + " against "
                        + texts[c]);
    }
}

} // namespace

void checkCsv(const Timesheet& sheet)
{
    const std::string utf8 = timesheetCsv(sheet.rows, sheet.numbers, sheet.staff, CsvEncoding::Utf8);
    require(utf8.starts_with("\xEF\xBB\xBF"), "the UTF-8 CSV has no byte order mark");
    // Drops the three mark bytes. The view points into utf8, which lives until the function
    // returns.
    const std::string_view text = std::string_view(utf8).substr(3);
    checkFields(sheet, parseCsv(text));

    const std::string sjis = timesheetCsv(sheet.rows, sheet.numbers, sheet.staff, CsvEncoding::Cp932);
    const std::optional<std::string> decoded = cp932::decode(sjis);
    require(decoded.has_value(), "the code page 932 CSV is not code page 932");
    // A name from a UTF-8 list may hold a character code page 932 lacks;
    // the numbers, read from code page 932 records, never do.
    bool encodable = true;
    // Without a staff list, encodable stays true and the comparison below always runs.
    if (const StaffList* list = sheet.staff.list()) {
        std::string name;
        for (const Employee& employee : list->employees()) {
            // The buffer is reused and cleared for each employee.
            name.clear();
            cp932::encode(employee.name(), name);
            // A name counts as encodable only if decoding its code page 932 bytes gives the name
            // back. One name that fails turns the flag off for good.
            encodable = encodable && cp932::decode(name) == employee.name();
        }
    }
    // When a name cannot round trip, only the comparison is skipped; the decode check above still
    // applies to every sheet.
    require(!encodable || *decoded == text, "the code page 932 CSV does not say what the UTF-8 one says",
            shownBytes(*decoded, 2000) + "\nagainst\n" + shownBytes(text, 2000));
}

} // namespace stampora::fuzz
