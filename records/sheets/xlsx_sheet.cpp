/*
 * Writes one worksheet's cells, formats and print setup through libxlsxwriter, and turns every
 * nonzero library status into a SheetError naming the workbook's file. XlsxFormats creates all
 * formats once per workbook: three CellFormats sets (unshaded, day-off shade, limit shade) plus
 * the header, title and seal formats. XlsxSheet keeps a reference to those formats and to the
 * book's path, so both must outlive the sheet. Each XlsxSheet takes its worksheet from
 * XlsxBook::addSheet when it is built, and that finishes the sheet before it, so cells go only to
 * the newest sheet. Minutes since 1970 become spreadsheet date-times or fractions of a day. The
 * free helpers at the end prepare page headers and column widths.
 */
#include "records/sheets/xlsx_sheet.h"

#include "records/base/calendar.h"
#include "records/base/utf8_text.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/table_shades.h"

#include <algorithm>
#include <cctype>

namespace stampora::records {
namespace {

// Splits the minute into calendar fields through stampTime; seconds are always zero because the
// input counts whole minutes.
lxw_datetime cellTime(std::int64_t minute)
{
    const LocalDateTime t = stampTime(minute);
    return lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, 0.0};
}

double cellDuration(std::int64_t minutes)
{
    return static_cast<double>(minutes) / static_cast<double>(minutesPerDay);
}

// 1900-01-01 00:00, minutes since 1970-01-01.
constexpr std::int64_t firstSpreadsheetMinute = -25567 * minutesPerDay;

// The cells of a table, shaded with `shade` when one is given.
CellFormats cellFormats(lxw_workbook* book, std::uint32_t shade)
{
    // Every table cell gets a thin border and vertical centring. A null pattern keeps the
    // library's default number format, and a zero shade adds no fill, which is how the unshaded
    // set is built.
    const auto cell = [book, shade](const char* pattern) {
        lxw_format* format = workbook_add_format(book);
        if (pattern != nullptr)
            format_set_num_format(format, pattern);
        format_set_border(format, LXW_BORDER_THIN);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        if (shade != 0)
            format_set_bg_color(format, shade);
        return format;
    };
    CellFormats cells;
    // '@' is the text number format, so these cells stay text.
    cells.text = cell("@");
    cells.plain = cell(nullptr);
    // centred starts like plain, then adds horizontal centring on top of the vertical centring the
    // lambda set.
    cells.centred = cell(nullptr);
    format_set_align(cells.centred, LXW_ALIGN_CENTER);
    cells.date = cell("yyyy/mm/dd");
    cells.time = cell("hh:mm");
    cells.dateTime = cell("yyyy/mm/dd hh:mm");
    cells.month = cell("yyyy/mm");
    // [h] lets the hours run past 24 instead of wrapping to the next day.
    cells.duration = cell("[h]:mm");
    return cells;
}

// Text that a page header shows as it is. An & starts a code there, and
// libxlsxwriter takes even a doubled one before G or [Picture] for an image
// it was not given, refuses the header and later frees it twice: every & is
// written as a full-width ＆, which reads the same on paper.
std::string headerText(std::string_view raw)
{
    // Checking byte by byte is sound for UTF-8, because the ASCII byte & never occurs inside a
    // multibyte character.
    const std::string text = outputText(raw);
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "＆";
        else
            out += c;
    }
    return out;
}

} // namespace

// Gives plain messages for memory, file, temporary-file and zip failures; every other status falls
// to default, where the library's lxw_strerror text follows a fixed prefix.
std::string xlsxReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return "メモリが足りません";
    case LXW_ERROR_CREATING_XLSX_FILE: return "ファイルを作れません";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE: return "作業用の一時領域に書き込めないか、読めません";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return "ファイルに書き込めません。ディスクの空きかファイルの大きさの制限を確かめてください";
    default: return std::string("ブックの作成の誤り: ") + lxw_strerror(error);
    }
}

namespace {

// Throws SheetError for what the library reports.
void check(lxw_error error, const std::filesystem::path& file)
{
    // Every cell write or setting that returns an lxw_error comes here; the message joins the
    // file's name, a fixed phrase and xlsxReason.
    if (error != LXW_NO_ERROR)
        throw SheetError(file.string() + ": セルを書き込めません（" + xlsxReason(error) + "）");
}

} // namespace

// The formats belong to the book and are created in this order. header is a ruled cell with bold
// and headerShade. title is 16 point; subtitle and numberTitle are 12 point and bottom-aligned.
// numberTitle is also text-formatted, so a number written there stays text.
XlsxFormats::XlsxFormats(lxw_workbook* book)
    : cells(cellFormats(book, 0)), dayOff(cellFormats(book, dayOffShade)),
      limit(cellFormats(book, limitShade))
{
    header = workbook_add_format(book);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bold(header);
    format_set_bg_color(header, headerShade);
    title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 16);
    label = workbook_add_format(book);
    format_set_bold(label);
    subtitle = workbook_add_format(book);
    format_set_bold(subtitle);
    format_set_font_size(subtitle, 12);
    format_set_align(subtitle, LXW_ALIGN_VERTICAL_BOTTOM);
    numberTitle = workbook_add_format(book);
    format_set_num_format(numberTitle, "@");
    format_set_bold(numberTitle);
    format_set_font_size(numberTitle, 12);
    format_set_align(numberTitle, LXW_ALIGN_VERTICAL_BOTTOM);
    seal = workbook_add_format(book);
    format_set_border(seal, LXW_BORDER_THIN);
    format_set_align(seal, LXW_ALIGN_VERTICAL_CENTER);
    format_set_align(seal, LXW_ALIGN_CENTER);
}

// Members are initialised in declaration order, which puts name_ before sheet_, so addSheet
// receives the name already passed through outputText; printSetup later checks that same name for
// quoting.
XlsxSheet::XlsxSheet(XlsxBook& book, const std::string& name, const XlsxFormats& formats)
    : book_(book), name_(outputText(name)), sheet_(book.addSheet(name_)), formats_(formats), file_(book.file())
{
}

void XlsxSheet::text(lxw_row_t r, lxw_col_t c, const std::string& value, lxw_format* format)
{
    // Three cases. Text that outputText would change is rewritten before writing. Text already
    // clean is written as it is, with no copy. Empty text writes a blank only when a format is
    // given, so an unformatted empty cell is never written at all.
    if (!value.empty() && !isOutputClean(value))
        check(worksheet_write_string(sheet_, r, c, outputText(value).c_str(), format), file_);
    else if (!value.empty())
        check(worksheet_write_string(sheet_, r, c, value.c_str(), format), file_);
    else if (format != nullptr)
        blank(r, c, format);
}

void XlsxSheet::blank(lxw_row_t r, lxw_col_t c, lxw_format* format)
{
    check(worksheet_write_blank(sheet_, r, c, format), file_);
}

// Always uses the set's plain format, so the shading depends only on which CellFormats the caller
// passes.
void XlsxSheet::number(lxw_row_t r, lxw_col_t c, double value, const CellFormats& cells)
{
    check(worksheet_write_number(sheet_, r, c, value, cells.plain), file_);
}

void XlsxSheet::moment(lxw_row_t r, lxw_col_t c, std::int64_t minute, MomentShown shown,
                       const CellFormats& cells)
{
    // A spreadsheet's dates begin with 1900; an earlier one (only a record
    // edited by hand holds one) is written as the text it would show, not
    // as a wrong day.
    if (minute < firstSpreadsheetMinute) {
        // For example, a minute in 1899 gets its date and time spelt out here, because the
        // spreadsheet's own date serials cannot hold it.
        const std::int64_t day = dayOf(minute);
        std::string text = shown == MomentShown::Time ? timeText(minute)
            : shown == MomentShown::DateTime          ? dateText(day) + " " + timeText(minute)
                                                      : dateText(day);
        // Keeps the first 7 characters, so a date shown like 2003/02/15 becomes 2003/02.
        if (shown == MomentShown::Month)
            text.resize(7);
        // Written in plain, not a date format, because the cell holds text.
        check(worksheet_write_string(sheet_, r, c, text.c_str(), cells.plain), file_);
        return;
    }
    // Any value other than Date, Time or DateTime falls through to month.
    lxw_format* format = shown == MomentShown::Date ? cells.date
        : shown == MomentShown::Time                ? cells.time
        : shown == MomentShown::DateTime            ? cells.dateTime
                                                    : cells.month;
    lxw_datetime value = cellTime(minute);
    check(worksheet_write_datetime(sheet_, r, c, &value, format), file_);
}

void XlsxSheet::duration(lxw_row_t r, lxw_col_t c, std::int64_t minutes, const CellFormats& cells)
{
    check(worksheet_write_number(sheet_, r, c, cellDuration(minutes), cells.duration), file_);
}

// No format is passed, so only the row's height changes.
void XlsxSheet::rowHeight(lxw_row_t r, double points)
{
    check(worksheet_set_row(sheet_, r, points, nullptr), file_);
}

// Keeps the first `rows` rows in view while scrolling; no columns are frozen.
void XlsxSheet::freezeRows(lxw_row_t rows) { worksheet_freeze_panes(sheet_, rows, 0); }

void XlsxSheet::filter(lxw_row_t first, lxw_row_t last, lxw_col_t lastColumn)
{
    // The filter always starts at column 0 and spans rows first..last.
    check(worksheet_autofilter(sheet_, first, 0, last, lastColumn), file_);
}

void XlsxSheet::columnWidth(lxw_col_t c, double characters)
{
    // Widths are capped at 60 characters, so one long cell cannot make its column wider than that.
    check(worksheet_set_column(sheet_, c, c, std::min(characters, 60.0), nullptr), file_);
}

void XlsxSheet::printSetup(bool landscape, lxw_row_t repeated, std::uint16_t tall,
                           const std::string& pageHeader)
{
    worksheet_set_paper(sheet_, 9); // A4
    if (landscape)
        worksheet_set_landscape(sheet_);
    else
        worksheet_set_portrait(sheet_);
    // One page wide; a `tall` of 0 leaves the height free.
    worksheet_fit_to_pages(sheet_, 1, tall);
    // Margins in inches, in the order left, right, top, bottom.
    worksheet_set_margins(sheet_, 0.5, 0.5, 0.75, 0.6);
    worksheet_center_horizontally(sheet_);
    // The library quotes a sheet's name in its print titles only when the
    // name holds more than letters, digits, _ and .; the book defines the
    // others', quoted.
    const bool libraryQuotes = std::any_of(name_.begin(), name_.end(), [](char c) {
        // Tested byte by byte, so in the default C locale any UTF-8 byte of a Japanese name counts
        // as "not alnum". Such a name goes to the library, while a name like Sheet_1 goes to the
        // book.
        return !std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.';
    });
    // Either way the title row is registered once, by the library or through the book's repeatRow.
    if (libraryQuotes)
        check(worksheet_repeat_rows(sheet_, repeated, repeated), file_);
    else
        book_.repeatRow(sheet_, name_, repeated);
    check(worksheet_set_header(sheet_, pageHeader.c_str()), file_);
    // Centred footer showing the page number over the page count, for example 2 / 5.
    check(worksheet_set_footer(sheet_, "&C&P / &N"), file_);
}

// Falls back in two steps to stay within 255: first drop the centre part, then keep only the left.
// size() counts bytes after escaping, so Japanese text and each ＆ (three bytes each) reach the
// limit sooner than their character count suggests.
std::string pageHeader(const std::string& left, const std::string& centre, const std::string& right)
{
    std::string header = "&L" + headerText(left) + "&C" + headerText(centre) + "&R"
        + headerText(right);
    if (header.size() > 255)
        header = "&L" + headerText(left) + "&R" + headerText(right);
    return header.size() > 255 ? std::string("&L") + headerText(left) : header;
}

// Counts by lead bytes and skips continuation bytes (0x80..0xBF). ASCII and two-byte characters
// count 1, and three- and four-byte characters count 2. The exception is a three-byte character
// starting 0xEF followed by 0xBD or higher, which counts 1. For example, "A社" is 1 + 2 = 3.
double displayWidth(std::string_view utf8)
{
    double width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            width += 1;
        else if (b >= 0xE0)
            width += (b == 0xEF && i + 1 < utf8.size()
                      && static_cast<unsigned char>(utf8[i + 1]) >= 0xBD)
                ? 1   // half-width katakana, U+FF61 and on
                : 2;
        else if (b >= 0xC0)
            width += 1;
    }
    return width;
}

} // namespace stampora::records
