#include "records/sheets.h"

#include "core/cp932.h"
#include "records/output_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <string_view>

#include <xlsxwriter.h>

namespace stampora::records {
namespace {

// A row's texts from 出勤 to 注意, one after another in one buffer: the 出勤,
// the 退勤 (with its date when it falls on a later one), the going-outs,
// then durations as "8:05"; empty where the row has no such value. Made
// for each of a timesheet's rows, they cost no allocation once the buffer
// has grown.
class RowTexts {
public:
    static constexpr std::size_t count = 9;

    RowTexts() = default;
    explicit RowTexts(const TimesheetRow& row) { set(row); }
    void set(const TimesheetRow& row)
    {
        text_.clear();
        std::size_t field = 0;
        const auto next = [&] { ends_[field++] = text_.size(); };
        const bool shift = row.clockIn.has_value();
        if (shift)
            appendTimeText(text_, *row.clockIn);
        next();
        if (row.clockOut) {
            const std::int64_t day = dayOf(*row.clockOut);
            if (day != row.date()) {
                appendDateText(text_, day);
                text_ += ' ';
            }
            appendTimeText(text_, *row.clockOut);
        }
        next();
        if (shift) {
            char breaks[16];
            text_.append(breaks, std::to_chars(breaks, breaks + sizeof breaks, row.breaks).ptr);
        }
        next();
        if (shift)
            appendDurationText(text_, row.breakMinutes);
        next();
        for (const std::int64_t figure :
             {row.worked.value_or(0), row.overtime, row.lateNight, row.holiday}) {
            if (row.worked)
                appendDurationText(text_, figure);
            next();
        }
        appendFlagText(text_, row);
        next();
    }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;
    std::array<std::size_t, count> ends_{};
};

std::array<std::string, RowTexts::count> rowTexts(const TimesheetRow& row)
{
    const RowTexts texts(row);
    std::array<std::string, RowTexts::count> out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = texts[i];
    return out;
}

// CSV fields, quoted where they must be, in the encoding asked for.
class CsvFields {
public:
    explicit CsvFields(CsvEncoding encoding) : encoding_(encoding) {}

    void append(std::string& line, std::string_view text)
    {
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

    // A number that a spreadsheet would run as a formula (it starts with =,
    // +, - or @) goes after an apostrophe.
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
    std::string encoded_;
    std::string defused_;
};

// The CSV handed to `write` a piece of about a mebibyte at a time, so that
// it is written while it is still in the cache and never held whole.
template <class Write>
void writeCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
              CsvEncoding encoding, Write write)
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

// Excel's column width, in characters of its standard font: a character of
// East Asian width counts two.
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

lxw_datetime cellTime(std::int64_t minute)
{
    const LocalDateTime t = stampTime(minute);
    return lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, 0.0};
}

double cellDuration(std::int64_t minutes) { return static_cast<double>(minutes) / 1440.0; }

// 1900-01-01 00:00, minutes since 1970-01-01.
constexpr std::int64_t firstSpreadsheetMinute = -25567 * 1440;

// A workbook that is closed, and so written, exactly once.
class Workbook {
public:
    explicit Workbook(const std::filesystem::path& file)
    {
        lxw_workbook_options options{};
        // Rows go to a temporary file as they are written, not into memory.
        options.constant_memory = LXW_TRUE;
        book_ = workbook_new_opt(file.c_str(), &options);
        if (book_ == nullptr)
            throw SheetError(file.string() + ": ブックを作れません");
    }
    ~Workbook()
    {
        if (book_ != nullptr)
            workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    void close(const std::filesystem::path& file)
    {
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error != LXW_NO_ERROR)
            throw SheetError(file.string() + ": ブックを書き込めません（" + lxw_strerror(error) + "）");
    }

private:
    lxw_workbook* book_ = nullptr;
};

void check(lxw_error error, const std::filesystem::path& file)
{
    if (error != LXW_NO_ERROR)
        throw SheetError(file.string() + ": セルを書き込めません（" + lxw_strerror(error) + "）");
}

// The formats every sheet shares. Table cells carry thin borders, so a
// printed sheet shows its tables ruled and nothing else.
struct Formats {
    explicit Formats(lxw_workbook* book)
    {
        const auto cell = [book](const char* pattern) {
            lxw_format* format = workbook_add_format(book);
            if (pattern != nullptr)
                format_set_num_format(format, pattern);
            format_set_border(format, LXW_BORDER_THIN);
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
            return format;
        };
        header = cell(nullptr);
        format_set_bold(header);
        format_set_bg_color(header, 0xE8E8E8);
        title = workbook_add_format(book);
        format_set_bold(title);
        format_set_font_size(title, 16);
        label = workbook_add_format(book);
        format_set_bold(label);
        subtitle = workbook_add_format(book);
        format_set_bold(subtitle);
        format_set_font_size(subtitle, 12);
        format_set_align(subtitle, LXW_ALIGN_VERTICAL_BOTTOM);
        numberTitle = numberFormat(book, "@");
        format_set_bold(numberTitle);
        format_set_font_size(numberTitle, 12);
        format_set_align(numberTitle, LXW_ALIGN_VERTICAL_BOTTOM);
        text = cell("@");
        plain = cell(nullptr);
        centred = cell(nullptr);
        format_set_align(centred, LXW_ALIGN_CENTER);
        date = cell("yyyy/mm/dd");
        time = cell("hh:mm");
        dateTime = cell("yyyy/mm/dd hh:mm");
        month = cell("yyyy/mm");
        duration = cell("[h]:mm");
        seal = cell(nullptr);
        format_set_align(seal, LXW_ALIGN_CENTER);
    }

    static lxw_format* numberFormat(lxw_workbook* book, const char* pattern)
    {
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, pattern);
        return format;
    }

    lxw_format* header = nullptr;
    lxw_format* title = nullptr;
    lxw_format* label = nullptr;
    lxw_format* subtitle = nullptr;
    lxw_format* numberTitle = nullptr; // an employee number beside a title
    // Table cells:
    lxw_format* text = nullptr;
    lxw_format* plain = nullptr; // a count, a flag, or nothing
    lxw_format* centred = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* month = nullptr;
    lxw_format* duration = nullptr;
    lxw_format* seal = nullptr;
};

// Where a month total's cells go, from 月 to 注意のある行 (totalHeaders after
// the number).
using TotalColumns = std::array<lxw_col_t, totalHeaders.size() - 1>;

// One sheet, written top to bottom as the workbook's constant memory asks.
class Sheet {
public:
    Sheet(lxw_workbook* book, const std::string& name, const Formats& formats,
          const std::filesystem::path& file)
        : book_(book), name_(name), sheet_(workbook_add_worksheet(book, name.c_str())),
          formats_(formats), file_(file)
    {
        if (sheet_ == nullptr)
            throw SheetError(file.string() + ": シート「" + name + "」を作れません");
    }

    lxw_worksheet* get() const { return sheet_; }

    // Empty text is a blank cell, ruled when its format is.
    void text(lxw_row_t r, lxw_col_t c, const std::string& value, lxw_format* format = nullptr)
    {
        if (!value.empty())
            check(worksheet_write_string(sheet_, r, c, value.c_str(), format), file_);
        else if (format != nullptr)
            blank(r, c, format);
    }
    void blank(lxw_row_t r, lxw_col_t c, lxw_format* format)
    {
        check(worksheet_write_blank(sheet_, r, c, format), file_);
    }
    void number(lxw_row_t r, lxw_col_t c, double value)
    {
        check(worksheet_write_number(sheet_, r, c, value, formats_.plain), file_);
    }
    void moment(lxw_row_t r, lxw_col_t c, std::int64_t minute, lxw_format* format)
    {
        // A spreadsheet's dates begin with 1900; an earlier one (only a
        // record edited by hand holds one) is written as the text it would
        // show, not as a wrong day.
        if (minute < firstSpreadsheetMinute) {
            const std::int64_t day = dayOf(minute);
            std::string shown = format == formats_.time ? timeText(minute)
                : format == formats_.dateTime          ? dateText(day) + " " + timeText(minute)
                                                       : dateText(day);
            if (format == formats_.month)
                shown.resize(7);
            check(worksheet_write_string(sheet_, r, c, shown.c_str(), formats_.plain), file_);
            return;
        }
        lxw_datetime value = cellTime(minute);
        check(worksheet_write_datetime(sheet_, r, c, &value, format), file_);
    }
    void duration(lxw_row_t r, lxw_col_t c, std::int64_t minutes)
    {
        check(worksheet_write_number(sheet_, r, c, cellDuration(minutes), formats_.duration),
              file_);
    }
    // A month total's cells after its number, each in the column `at`
    // gives it, in 集計's order.
    void totalCells(lxw_row_t r, const TotalColumns& at, const MonthTotal& total)
    {
        moment(r, at[0], stampMinute(LocalDateTime{total.year, total.month, 1, 0, 0, 0, 0}),
               formats_.month);
        number(r, at[1], total.daysWorked);
        duration(r, at[2], total.worked);
        duration(r, at[3], total.overtime);
        duration(r, at[4], total.overtimeOver60);
        duration(r, at[5], total.holiday);
        duration(r, at[6], total.lateNight);
        number(r, at[7], total.flaggedRows);
    }
    template <std::size_t N>
    void header(lxw_row_t r, const std::array<std::string_view, N>& headers)
    {
        for (std::size_t c = 0; c < N; ++c)
            text(r, static_cast<lxw_col_t>(c), std::string(headers[c]), formats_.header);
    }

    // A row's cells from 出勤 on, from column `c`; what it lacks is a ruled
    // blank.
    void rowCells(lxw_row_t r, lxw_col_t c, const TimesheetRow& row)
    {
        if (row.clockIn)
            moment(r, c, *row.clockIn, formats_.time);
        else
            blank(r, c, formats_.time);
        if (row.clockOut)
            moment(r, c + 1, *row.clockOut,
                   dayOf(*row.clockOut) == row.date() ? formats_.time : formats_.dateTime);
        else
            blank(r, c + 1, formats_.time);
        if (row.clockIn) {
            number(r, c + 2, row.breaks);
            duration(r, c + 3, row.breakMinutes);
        } else {
            blank(r, c + 2, formats_.plain);
            blank(r, c + 3, formats_.duration);
        }
        const std::array<std::int64_t, 4> figures{row.worked.value_or(0), row.overtime,
                                                  row.lateNight, row.holiday};
        for (std::size_t k = 0; k < figures.size(); ++k) {
            const auto column = static_cast<lxw_col_t>(c + 4 + k);
            if (row.worked)
                duration(r, column, figures[k]);
            else
                blank(r, column, formats_.duration);
        }
        text(r, c + 8, flagText(row), formats_.plain);
    }

    // Column widths in characters, with `padding` beside the text (room for
    // a filter's button, where there is one).
    template <std::size_t N>
    void widths(const std::array<double, N>& characters, double padding)
    {
        for (std::size_t c = 0; c < N; ++c)
            check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       std::min(characters[c] + padding, 60.0), nullptr),
                  file_);
    }

    // On A4, one page wide (and at most `tall` pages tall, 0 for any),
    // the header row `repeated` on every page, with a page header.
    void printSetup(bool landscape, lxw_row_t repeated, std::uint16_t tall,
                    const std::string& pageHeader)
    {
        worksheet_set_paper(sheet_, 9); // A4
        if (landscape)
            worksheet_set_landscape(sheet_);
        else
            worksheet_set_portrait(sheet_);
        worksheet_fit_to_pages(sheet_, 1, tall);
        worksheet_set_margins(sheet_, 0.5, 0.5, 0.75, 0.6);
        worksheet_center_horizontally(sheet_);
        repeatRow(repeated);
        check(worksheet_set_header(sheet_, pageHeader.c_str()), file_);
        check(worksheet_set_footer(sheet_, "&C&P / &N"), file_);
    }

private:
    // The library quotes a sheet's name in its print titles only when the
    // name holds more than letters, digits, _ and .; but a name such as
    // 305 or A1 needs quoting too, or a spreadsheet finds the workbook
    // damaged. Such names get their print titles defined here, quoted.
    void repeatRow(lxw_row_t row)
    {
        const bool libraryQuotes = std::any_of(name_.begin(), name_.end(), [](char c) {
            return !std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.';
        });
        if (libraryQuotes) {
            check(worksheet_repeat_rows(sheet_, row, row), file_);
            return;
        }
        const std::string rows = "$" + std::to_string(row + 1) + ":$" + std::to_string(row + 1);
        check(workbook_define_name(book_, ("'" + name_ + "'!_xlnm.Print_Titles").c_str(),
                                   ("='" + name_ + "'!" + rows).c_str()),
              file_);
    }

    lxw_workbook* book_ = nullptr;
    std::string name_;
    lxw_worksheet* sheet_ = nullptr;
    const Formats& formats_;
    const std::filesystem::path& file_;
};

// Text that a page header shows as it is. An & starts a code there, and
// libxlsxwriter takes even a doubled one before G or [Picture] for an image
// it was not given, refuses the header and later frees it twice: every & is
// written as a full-width ＆, which reads the same on paper.
std::string headerText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "＆";
        else
            out += c;
    }
    return out;
}

// A page header of three parts; Excel allows 255 characters in all.
std::string pageHeader(const std::string& left, const std::string& centre, const std::string& right)
{
    std::string header = "&L" + headerText(left) + "&C" + headerText(centre) + "&R"
        + headerText(right);
    if (header.size() > 255)
        header = "&L" + headerText(left) + "&R" + headerText(right);
    return header.size() > 255 ? std::string("&L") + headerText(left) : header;
}

// Excel compares sheet names without case; so does this, for the letters
// code page 932 holds: ASCII, full-width Latin, Greek and Cyrillic.
std::u32string folded(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if ((c >= U'A' && c <= U'Z') || (c >= U'\u0391' && c <= U'\u03A9')
            || (c >= U'\u0410' && c <= U'\u042F') || (c >= U'\uFF21' && c <= U'\uFF3A'))
            c += 0x20;
        else if (c == U'\u0401')
            c = U'\u0451';
        out += c;
    }
    return out;
}

// The first `most` characters of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t most)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == most)
            return text.substr(0, i);
    }
    return text;
}

template <std::size_t N>
std::array<double, N> headerWidths(const std::array<std::string_view, N>& headers)
{
    std::array<double, N> widths{};
    for (std::size_t c = 0; c < N; ++c)
        widths[c] = displayWidth(headers[c]);
    return widths;
}

template <std::size_t N>
void widen(std::array<double, N>& widths, const std::array<std::string, N>& texts)
{
    for (std::size_t c = 0; c < N; ++c)
        widths[c] = std::max(widths[c], displayWidth(texts[c]));
}

constexpr std::string_view detailName = "明細";
constexpr std::string_view totalName = "集計";
// Beside the filter's button.
constexpr double filteredPadding = 3;
constexpr double padding = 1.5;

void writeDetail(lxw_workbook* book, const Formats& formats, const Timesheet& sheet,
                 const std::string& period, const std::filesystem::path& file)
{
    // Widths come first: each row leaves memory once written.
    std::array<double, detailHeaders.size()> widths = headerWidths(detailHeaders);
    for (const TimesheetRow& row : sheet.rows)
        widen(widths, detailTexts(row, sheet.numbers));

    Sheet detail(book, std::string(detailName), formats, file);
    worksheet_freeze_panes(detail.get(), 1, 0);
    check(worksheet_autofilter(detail.get(), 0, 0, static_cast<lxw_row_t>(sheet.rows.size()),
                               static_cast<lxw_col_t>(detailHeaders.size() - 1)),
          file);
    detail.widths(widths, filteredPadding);
    detail.printSetup(true, 0, 0, pageHeader("勤務表 明細", period, ""));
    detail.header(0, detailHeaders);
    lxw_row_t r = 1;
    for (const TimesheetRow& row : sheet.rows) {
        detail.text(r, 0, sheet.numbers.text(row.number), formats.text);
        detail.moment(r, 1, row.date() * 1440, formats.date);
        detail.rowCells(r, 2, row);
        ++r;
    }
}

void writeTotals(lxw_workbook* book, const Formats& formats, const Timesheet& sheet,
                 const std::string& period, const std::filesystem::path& file)
{
    std::array<double, totalHeaders.size()> widths = headerWidths(totalHeaders);
    for (const MonthTotal& total : sheet.totals)
        widen(widths, totalTexts(total, sheet.numbers));

    // The period and the settings above the table; the table's header row
    // stays in view and heads every printed page.
    constexpr lxw_row_t headerRow = 3;
    Sheet totals(book, std::string(totalName), formats, file);
    worksheet_freeze_panes(totals.get(), headerRow + 1, 0);
    check(worksheet_autofilter(totals.get(), headerRow, 0,
                               static_cast<lxw_row_t>(headerRow + sheet.totals.size()),
                               static_cast<lxw_col_t>(totalHeaders.size() - 1)),
          file);
    totals.widths(widths, filteredPadding);
    totals.printSetup(true, headerRow, 0, pageHeader("勤務表 集計", period, ""));
    totals.text(0, 0, "期間", formats.label);
    totals.text(0, 1, period);
    totals.text(1, 0, "設定", formats.label);
    totals.text(1, 1, settingsText(sheet.settings));
    totals.header(headerRow, totalHeaders);
    lxw_row_t r = headerRow + 1;
    for (const MonthTotal& total : sheet.totals) {
        totals.text(r, 0, sheet.numbers.text(total.number), formats.text);
        totals.totalCells(r, {1, 2, 3, 4, 5, 6, 7, 8}, total);
        ++r;
    }
}

// The totals under an attendance book's days: each figure of 集計 in the
// column of the same name where the book has one; 月 under 日付, 出勤日数
// under 出勤 and 60時間超 under 退勤.
constexpr TotalColumns bookTotalColumns{0, 2, 6, 7, 3, 9, 8, 10};

constexpr std::array<std::string_view, bookHeaders.size()> bookTotalHeaders()
{
    std::array<std::string_view, bookHeaders.size()> headers{};
    for (std::size_t k = 0; k < bookTotalColumns.size(); ++k)
        headers[bookTotalColumns[k]] = totalHeaders[k + 1];
    return headers;
}

void writeBook(lxw_workbook* book, const Formats& formats, const Timesheet& sheet,
               std::uint32_t number, const std::string& name, const std::string& period,
               const std::filesystem::path& file)
{
    const std::vector<BookLine> lines = attendanceBook(sheet.rows, number, *sheet.days);
    const std::vector<MonthTotal> totals = totalsOf(sheet.totals, number);
    const std::string& numberText = sheet.numbers.text(number);

    std::array<double, bookHeaders.size()> widths = headerWidths(bookHeaders);
    for (const BookLine& line : lines)
        widen(widths, bookTexts(line));
    for (std::size_t k = 0; k < bookTotalColumns.size(); ++k) {
        double& width = widths[bookTotalColumns[k]];
        width = std::max(width, displayWidth(totalHeaders[k + 1]));
        for (const MonthTotal& total : totals)
            width = std::max(width, displayWidth(totalTexts(total, sheet.numbers)[k + 1]));
    }
    // Room for the seal.
    widths.back() = std::max(widths.back(), 14.0);

    constexpr lxw_row_t headerRow = 2;
    Sheet out(book, name, formats, file);
    worksheet_freeze_panes(out.get(), headerRow + 1, 0);
    out.widths(widths, padding);
    // A month is one page; a longer period runs on, one page wide.
    const std::int64_t dayCount = *sheet.days->to - *sheet.days->from + 1;
    out.printSetup(false, headerRow, dayCount <= 31 ? 1 : 0,
                   pageHeader("出勤簿", "社員番号 " + numberText, period));
    check(worksheet_set_row(out.get(), 0, 24, nullptr), file);
    out.text(0, 0, "出勤簿", formats.title);
    out.text(0, 2, "社員番号", formats.subtitle);
    out.text(0, 3, numberText, formats.numberTitle);
    out.header(headerRow, bookHeaders);
    lxw_row_t r = headerRow + 1;
    for (const BookLine& line : lines) {
        // Rows high enough for a note by hand on the printed page.
        check(worksheet_set_row(out.get(), r, 20, nullptr), file);
        out.moment(r, 0, line.day * 1440, formats.date);
        out.text(r, 1, std::string(weekdayName(weekdayOf(line.day))), formats.centred);
        if (line.row != nullptr) {
            out.rowCells(r, 2, *line.row);
        } else {
            for (lxw_col_t c = 2; c < bookHeaders.size(); ++c)
                out.blank(r, c, formats.plain);
        }
        ++r;
    }

    ++r;
    out.text(r, 0, "合計", formats.label);
    ++r;
    constexpr std::array<std::string_view, bookHeaders.size()> totalsHeader = bookTotalHeaders();
    out.header(r, totalsHeader);
    ++r;
    for (const MonthTotal& total : totals) {
        out.totalCells(r, bookTotalColumns, total);
        for (lxw_col_t c = 0; c < totalsHeader.size(); ++c)
            if (totalsHeader[c].empty())
                out.blank(r, c, formats.plain);
        ++r;
    }

    ++r;
    out.text(r, 0, "期間", formats.label);
    out.text(r, 2, period);
    ++r;
    out.text(r, 0, "設定", formats.label);
    out.text(r, 2, settingsText(sheet.settings));

    // The box for the seal of whoever confirms the book.
    r += 2;
    const auto sealColumn = static_cast<lxw_col_t>(bookHeaders.size() - 1);
    out.text(r, sealColumn, "確認印", formats.seal);
    ++r;
    check(worksheet_set_row(out.get(), r, 54, nullptr), file);
    out.blank(r, sealColumn, formats.seal);
}

} // namespace

std::array<std::string, 11> detailTexts(const TimesheetRow& row, const NumberTable& numbers)
{
    std::array<std::string, RowTexts::count> rest = rowTexts(row);
    std::array<std::string, 11> texts;
    texts[0] = numbers.text(row.number);
    texts[1] = dateText(row.date());
    std::move(rest.begin(), rest.end(), texts.begin() + 2);
    return texts;
}

std::array<std::string, 9> totalTexts(const MonthTotal& total, const NumberTable& numbers)
{
    std::string month = dateText(stampMinute(LocalDateTime{total.year, total.month, 1, 0, 0, 0, 0}) / 1440);
    month.resize(7);
    return {numbers.text(total.number),
            month,
            std::to_string(total.daysWorked),
            durationText(total.worked),
            durationText(total.overtime),
            durationText(total.overtimeOver60),
            durationText(total.holiday),
            durationText(total.lateNight),
            std::to_string(total.flaggedRows)};
}

std::array<std::string, 11> bookTexts(const BookLine& line)
{
    std::array<std::string, 11> texts;
    texts[0] = dateText(line.day);
    texts[1] = std::string(weekdayName(weekdayOf(line.day)));
    if (line.row != nullptr) {
        const std::array<std::string, 9> rest = rowTexts(*line.row);
        std::copy(rest.begin(), rest.end(), texts.begin() + 2);
    }
    return texts;
}

std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         CsvEncoding encoding)
{
    std::string csv;
    csv.reserve(72 * (rows.size() + 1));
    writeCsv(rows, numbers, encoding, [&csv](std::string_view piece) { csv += piece; });
    return csv;
}

std::vector<std::string> bookSheetNames(const std::vector<std::string>& numbers)
{
    constexpr std::size_t longest = 31;
    std::vector<std::u32string> taken{folded(detailName), folded(totalName), folded("History")};
    std::vector<std::string> names;
    names.reserve(numbers.size());
    for (const std::string& number : numbers) {
        std::string base = number.empty() ? std::string("番号なし") : number;
        for (char& c : base)
            if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos)
                c = '_';
        // Nor may a name start or end with an apostrophe, and cutting it
        // short may bring one to its end.
        if (base.front() == '\'')
            base.front() = '_';
        std::string name = firstCharacters(base, longest);
        if (name.back() == '\'')
            name.back() = '_';
        for (int n = 2; std::find(taken.begin(), taken.end(), folded(name)) != taken.end(); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            name = firstCharacters(base, longest - suffix.size()) + suffix;
        }
        taken.push_back(folded(name));
        names.push_back(name);
    }
    return names;
}

void writeTimesheetXlsx(const std::filesystem::path& file, const Timesheet& sheet)
{
    constexpr std::size_t sheetRows = 1048576;
    if (sheet.rows.size() >= sheetRows)
        throw SheetError(file.string() + ": 行が " + std::to_string(sheet.rows.size())
                         + " 行あり、1 枚のシートに入りません（期間を分けるか CSV にしてください）");
    if (sheet.days && *sheet.days->to - *sheet.days->from + 1 >= std::int64_t{sheetRows} / 2)
        throw SheetError(file.string() + ": 期間が長すぎて出勤簿のシートに入りません（期間を分けてください）");

    // Without rows, the period asked for; nothing asked for either, none.
    const std::string period = sheet.days                              ? periodText(*sheet.days)
        : (sheet.range.from || sheet.range.to) ? periodText(sheet.range)
                                               : std::string("記録なし");
    Workbook book(file);
    const Formats formats(book.get());
    writeDetail(book.get(), formats, sheet, period, file);
    writeTotals(book.get(), formats, sheet, period, file);

    const std::vector<std::uint32_t> numbers = numbersWithRows(sheet.rows);
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    for (const std::uint32_t number : numbers)
        texts.push_back(sheet.numbers.text(number));
    const std::vector<std::string> names = bookSheetNames(texts);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        writeBook(book.get(), formats, sheet, numbers[i], names[i], period, file);
    book.close(file);
}

std::optional<OutputFormat> outputFormatOf(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv")
        return OutputFormat::Csv;
    if (extension == ".xlsx")
        return OutputFormat::Xlsx;
    return std::nullopt;
}

void saveTimesheet(const Timesheet& sheet, const std::filesystem::path& file,
                   const std::vector<std::filesystem::path>& folders, CsvEncoding encoding)
{
    const std::optional<OutputFormat> format = outputFormatOf(file);
    if (!format)
        throw OutputError(file.string() + ": 出力ファイルの名前は .xlsx か .csv で終えてください");
    refuseRecordFile(file, folders);
    ReplacingFile out(file);
    if (*format == OutputFormat::Xlsx) {
        try {
            writeTimesheetXlsx(out.temporaryPath(), sheet);
        } catch (const SheetError& e) {
            // Named by the file the user asked for, not the temporary one.
            std::string what = e.what();
            const std::string temporary = out.temporaryPath().string();
            if (what.starts_with(temporary))
                what.replace(0, temporary.size(), file.string());
            throw SheetError(what);
        }
    } else {
        writeCsv(sheet.rows, sheet.numbers, encoding,
                 [&out](std::string_view piece) { out.write(piece); });
    }
    out.commit();
}

} // namespace stampora::records
