/*
 * Writes 明細 as CSV lines, either through a caller's sink in pieces of about a mebibyte or
 * collected into one string. Each row's cells come from the same column makers as the workbook.
 * CsvFields cleans each field and defuses words a spreadsheet would run as a formula. It also
 * encodes to CP932 unless UTF-8 was asked for, reusing its buffers across fields.
 */
#include "records/sheets/csv_writer.h"

#include "core/cp932.h"
#include "records/base/csv_fields.h"
#include "records/base/utf8_text.h"

namespace stampora::records {
namespace {

// CSV fields in the encoding asked for, quoted where they must be.
class CsvFields {
public:
    explicit CsvFields(CsvEncoding encoding) : encoding_(encoding) {}

    void append(std::string& line, std::string_view raw)
    {
        std::string_view text = raw;
        // Text that needs cleaning is copied into cleaned_; otherwise the raw view is used without
        // a copy.
        if (!isOutputClean(raw)) {
            cleaned_ = outputText(raw);
            text = cleaned_;
        }
        if (encoding_ == CsvEncoding::Utf8) {
            appendCsvField(line, text);
            return;
        }
        // encoded_ is shared by every field, so it is emptied before cp932::encode fills it.
        encoded_.clear();
        cp932::encode(text, encoded_);
        appendCsvField(line, encoded_);
    }

    // Words that a spreadsheet would run as a formula go after an
    // apostrophe (csv_fields.h).
    void appendWords(std::string& line, std::string_view words)
    {
        if (!takenForFormula(words)) {
            append(line, words);
            return;
        }
        defused_ = spreadsheetText(words);
        append(line, defused_);
    }

private:
    CsvEncoding encoding_;
    std::string cleaned_;
    std::string encoded_;
    std::string defused_;
};

} // namespace

void writeTimesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                       const SheetStaff& staff, CsvEncoding encoding,
                       const std::function<void(std::string_view)>& write, Columns<DetailLine> columns)
{
    // Text goes to `write` once it passes 1 << 20 bytes, so memory stays near that size for any
    // number of rows. The reserve leaves room for the row that crosses the mark.
    constexpr std::size_t piece = std::size_t{1} << 20;
    // UTF-8 output starts with the byte order mark, which spreadsheets read as the sign of UTF-8;
    // CP932 output has none.
    std::string csv = encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    csv.reserve(piece + 4096);
    CsvFields fields(encoding);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            csv += ',';
        fields.append(csv, columns[c].title);
    }
    csv += "\r\n";
    Cell cell;
    std::string text;
    for (const TimesheetRow& row : rows) {
        const DetailLine line{row, numbers, staff.name(row.number)};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                csv += ',';
            columns[c].make(line, cell);
            // Words go through appendWords for formula defusing. Counts, durations and moments are
            // formatted first and go through append only.
            if (isWords(cell.kind)) {
                fields.appendWords(csv, cell.text);
                continue;
            }
            text.clear();
            appendCellText(text, cell);
            fields.append(csv, text);
        }
        csv += "\r\n";
        if (csv.size() >= piece) {
            write(std::string_view(csv));
            csv.clear();
        }
    }
    // The last piece is written even when it is empty, so `write` is called at least once.
    write(std::string_view(csv));
}

std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         const SheetStaff& staff, CsvEncoding encoding, Columns<DetailLine> columns)
{
    std::string csv;
    // The reserve allows about 72 bytes per line, the title line included; a longer text grows the
    // string as usual.
    csv.reserve(72 * (rows.size() + 1));
    writeTimesheetCsv(rows, numbers, staff, encoding, [&csv](std::string_view piece) { csv += piece; },
                      columns);
    return csv;
}

} // namespace stampora::records
