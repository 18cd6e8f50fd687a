/*
 * Reads and writes the staff list's CSV file. Reading strips a UTF-8 byte order mark, splits the
 * bytes with readCsv, and lets decodeFields pick one encoding for the whole file, turning code
 * page 932 fields into UTF-8. It then checks the header and adds each non-blank row with its file
 * line, so StaffList::problem can name that line. Writing runs the same problem check first, then
 * re-encodes every field in the encoding, byte order mark and line ends that StaffFileFormat
 * recorded at reading. readStaffFile and writeStaffList pass the OfficeFileSeen between them for
 * writeBackOfficeFile.
 */
#include "records/staff/staff_file.h"

#include "core/cp932.h"
#include "records/base/csv_fields.h"
#include "records/base/office_file.h"

#include <algorithm>

namespace stampora::records {
namespace {

// The UTF-8 encoding of U+FEFF.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Strictly: no overlong form, no surrogate, nothing past U+10FFFF and no
// sequence cut short, so that bytes of code page 932 are never taken for it.
bool isUtf8(std::string_view s)
{
    // Each lead byte sets how many continuation bytes follow and the range the first of them may
    // take. E0 needs A0 or above (no overlong form), ED allows at most 9F (no surrogates), F0
    // needs 90 or above, and F4 allows at most 8F (nothing past U+10FFFF). C0, C1 and F5 and above
    // are refused.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80)
            continue;
        std::size_t more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (; more > 0; --more, ++i) {
            if (i >= s.size())
                return false;
            const auto byte = static_cast<unsigned char>(s[i]);
            if (byte < low || byte > high)
                return false;
            // Only the first continuation byte has the narrowed range; the rest take 0x80..0xBF.
            low = 0x80;
            high = 0xBF;
        }
    }
    return true;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes every field in place and says which encoding the file is in.
// A header of UTF-8 with Japanese in it (the 社員番号 of code page 932 never
// is UTF-8) makes a file UTF-8 whose later bytes must be too.
StaffEncoding decodeFields(CsvTable& table, bool byteOrderMarked, std::string_view fileName)
{
    // A file that is valid UTF-8 throughout is kept as read, and the mark decides between the two
    // UTF-8 forms. Otherwise notUtf8 is the first record that fails, and its line goes into the
    // error.
    const auto utf8 = [](const CsvRecord& r) {
        return std::all_of(r.fields.begin(), r.fields.end(),
                           [](const std::string& f) { return isUtf8(f); });
    };
    const auto notUtf8 = std::find_if_not(table.records.begin(), table.records.end(), utf8);
    if (notUtf8 == table.records.end())
        return byteOrderMarked ? StaffEncoding::Utf8WithBom : StaffEncoding::Utf8;
    // records is never empty here, because parseStaffList refuses an empty table before calling
    // this.
    const CsvRecord& header = table.records.front();
    // An all-ASCII header reads the same in both encodings, so it proves nothing. Only a valid
    // UTF-8 header with some non-ASCII field commits the file to UTF-8.
    const bool japaneseHeader =
        utf8(header) && !std::all_of(header.fields.begin(), header.fields.end(),
                                     [](const std::string& f) { return isAscii(f); });
    if (byteOrderMarked || japaneseHeader)
        throw StaffListError(fileName, notUtf8->line, "UTF-8 として読めないバイトがあります");
    // Every field, including the header's, is decoded from code page 932; the first field that
    // fails stops the whole file at its record's line.
    for (CsvRecord& record : table.records) {
        for (std::string& field : record.fields) {
            std::optional<std::string> text = cp932::decode(field);
            if (!text)
                throw StaffListError(fileName, record.line,
                                     "UTF-8 でも CP932 (Shift_JIS) でもないバイトがあります");
            field = std::move(*text);
        }
    }
    return StaffEncoding::Cp932;
}

// The bytes of one field's text in `encoding`, appended to `out`; false
// when they would not read back as that text.
bool appendEncoded(std::string& out, std::string_view text, StaffEncoding encoding)
{
    // UTF-8 text is appended unchanged; the return value only reports whether it was valid, and
    // the caller throws on false.
    if (encoding != StaffEncoding::Cp932) {
        out.append(text);
        return isUtf8(text);
    }
    // ASCII is the same in code page 932, control characters included,
    // which cp932::encode would replace; only the runs between go through it.
    std::size_t i = 0;
    // Alternates ASCII runs, copied as they are, with non-ASCII runs, which are encoded and then
    // decoded back. A run that does not come back equal held something code page 932 cannot hold.
    // For example, "A\t社" copies A and the TAB, then encodes 社 alone.
    while (i < text.size()) {
        const auto ascii = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const auto stop = static_cast<std::size_t>(ascii - text.begin());
        out.append(text.substr(i, stop - i));
        i = stop;
        if (i == text.size())
            break;
        const auto other = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const auto end = static_cast<std::size_t>(other - text.begin());
        const std::string_view run = text.substr(i, end - i);
        const std::size_t start = out.size();
        cp932::encode(run, out);
        if (cp932::decode(std::string_view(out).substr(start)) != run)
            return false;
        i = end;
    }
    return true;
}

} // namespace

StaffList parseStaffList(std::string_view bytes, std::string_view fileName)
{
    // The mark is stripped before readCsv, so it never becomes part of the first header title.
    const bool byteOrderMarked = bytes.starts_with(byteOrderMark);
    if (byteOrderMarked)
        bytes.remove_prefix(byteOrderMark.size());
    CsvTable table;
    try {
        table = readCsv(bytes, staffColumnLimit);
    } catch (const CsvError& e) {
        // CsvError's line becomes the message's line.
        throw StaffListError(fileName, e.line(), e.what());
    }
    if (table.records.empty())
        throw StaffListError(fileName, 1, "見出しの行がありません");
    StaffFileFormat format;
    // The encoding is settled before the header check, so titles are compared as UTF-8.
    format.encoding = decodeFields(table, byteOrderMarked, fileName);
    // When readCsv reports no line ending, CR LF is used.
    format.crlf = table.crlf.value_or(true);

    std::vector<std::string>& header = table.records.front().fields;
    if (const auto problem = staffHeaderProblem(header))
        throw StaffListError(fileName, 1, *problem);
    // The header is moved into the list; the StaffList constructor checks it again.
    StaffList list(std::move(header), format);
    const std::size_t width = list.columns().size();
    std::vector<int> lines;
    // lines gets one entry per added row, so skipped blank rows leave it aligned with the list's
    // rows.
    for (auto record = table.records.begin() + 1; record != table.records.end(); ++record) {
        std::vector<std::string>& fields = record->fields;
        const auto empty = [](const std::string& f) { return f.empty(); };
        // A row of only empty fields, such as ,,,, is dropped without a line entry.
        if (std::all_of(fields.begin(), fields.end(), empty))
            continue;
        // Empty fields past the header's lose nothing; text there would be lost.
        if (fields.size() > width) {
            if (!std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(width), fields.end(), empty))
                throw StaffListError(fileName, record->line,
                                     "見出しより欄が多くあります（見出しは " + std::to_string(width)
                                         + " 欄、この行は " + std::to_string(fields.size()) + " 欄）");
            fields.resize(width);
        }
        // A row shorter than the header is padded by addEmployee.
        list.addEmployee(std::move(fields));
        lines.push_back(record->line);
    }
    // Content is checked only after every row is in, so a duplicate number is reported with the
    // earlier row's line.
    if (auto problem = list.problem(fileName, lines))
        throw std::move(*problem);
    return list;
}

StaffFileReading readStaffFile(const std::filesystem::path& path)
{
    OfficeFileBytes read;
    try {
        read = readOfficeFile(path, staffFileLimit);
    } catch (const OfficeFileError& e) {
        // OfficeFileError carries no line, so 0 is passed and errorText leaves the line out of the
        // message.
        throw StaffListError(path.string(), 0, e.reason());
    }
    return {parseStaffList(read.bytes, path.string()), read.seen};
}

StaffList readStaffList(const std::filesystem::path& path)
{
    return readStaffFile(path).list;
}

std::string staffListText(const StaffList& list, std::string_view fileName)
{
    // The check runs before any byte is built, so a list with a problem never produces text.
    if (auto problem = list.problem(fileName))
        throw std::move(*problem);
    const StaffFileFormat format = list.format();
    std::string out;
    if (format.encoding == StaffEncoding::Utf8WithBom)
        out.append(byteOrderMark);
    const std::string_view lineEnd = format.crlf ? "\r\n" : "\n";
    // One buffer, reused for each field's encoded bytes.
    std::string bytes;
    // `line` is used only in messages: the header is 1 and row n is n + 2, whatever line breaks
    // the fields contain.
    const auto appendRecord = [&](const std::vector<std::string>& fields, int line) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            bytes.clear();
            if (!appendEncoded(bytes, fields[i], format.encoding))
                throw StaffListError(fileName, line,
                                     list.columns()[i] + " の「" + fields[i] + "」に "
                                         + (format.encoding == StaffEncoding::Cp932
                                                ? "CP932 (Shift_JIS) で書けない文字があります"
                                                : "UTF-8 でないバイトがあります"));
            // Text that begins as a byte order mark would lose it on reading.
            appendCsvField(out, bytes, line == 1 && i == 0 && bytes.starts_with(byteOrderMark));
        }
        out += lineEnd;
    };
    appendRecord(list.columns(), 1);
    for (std::size_t row = 0; row < list.size(); ++row)
        appendRecord(list.employees()[row].fields(), static_cast<int>(row) + 2);
    return out;
}

OfficeFileSeen writeStaffList(const std::filesystem::path& path, const StaffList& list,
                              const OfficeFileSeen& seen, WriteBack mode)
{
    // staffListText runs first, so a list it refuses throws before writeBackOfficeFile touches the
    // file.
    return writeBackOfficeFile(path, staffListText(list, path.string()), seen, mode);
}

} // namespace stampora::records
