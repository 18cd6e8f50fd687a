#include "records/sheets/csv_writer.h"

#include "core/cp932.h"
#include "records/base/utf8_text.h"
#include "records/sheets/cell_texts.h"

#include <algorithm>

namespace stampora::records {
namespace {

// CSV fields, quoted where they must be, in the encoding asked for.
class CsvFields {
public:
    explicit CsvFields(CsvEncoding encoding) : encoding_(encoding) {}

    void append(std::string& line, std::string_view raw)
    {
        std::string_view text = raw;
        if (!isOutputClean(raw)) {
            cleaned_ = outputText(raw);
            text = cleaned_;
        }
        std::string_view field = text;
        if (encoding_ == CsvEncoding::Cp932) {
            encoded_.clear();
            cp932::encode(text, encoded_);
            field = encoded_;
        }
        if (std::none_of(field.begin(), field.end(),
                         [](char c) { return c == '"' || c == ',' || c == '\r' || c == '\n'; })) {
            line += field;
            return;
        }
        line += '"';
        for (const char c : field) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }

    // A number (or a name) that a spreadsheet would run as a formula (it
    // starts with =, +, - or @) goes after an apostrophe.
    void appendNumber(std::string& line, std::string_view number)
    {
        if (number.empty() || std::string_view("=+-@").find(number.front()) == std::string_view::npos) {
            append(line, number);
            return;
        }
        defused_ = "'";
        defused_ += number;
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
                       const SheetStaff& staff, CsvEncoding encoding, const std::function<void(std::string_view)>& write)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    std::string csv = encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    csv.reserve(piece + 4096);
    CsvFields fields(encoding);
    for (std::size_t c = 0; c < detailHeaders.size(); ++c) {
        if (c > 0)
            csv += ',';
        fields.append(csv, detailHeaders[c]);
    }
    csv += "\r\n";
    std::string date;
    RowTexts texts;
    for (const TimesheetRow& row : rows) {
        fields.appendNumber(csv, numbers.text(row.number));
        csv += ',';
        fields.appendNumber(csv, staff.name(row.number));
        csv += ',';
        date.clear();
        appendDateText(date, row.date());
        fields.append(csv, date);
        texts.set(row);
        for (std::size_t i = 0; i < RowTexts::count; ++i) {
            csv += ',';
            fields.append(csv, texts[i]);
        }
        csv += "\r\n";
        if (csv.size() >= piece) {
            write(std::string_view(csv));
            csv.clear();
        }
    }
    write(std::string_view(csv));
}

std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         const SheetStaff& staff, CsvEncoding encoding)
{
    std::string csv;
    csv.reserve(72 * (rows.size() + 1));
    writeTimesheetCsv(rows, numbers, staff, encoding, [&csv](std::string_view piece) { csv += piece; });
    return csv;
}

} // namespace stampora::records
