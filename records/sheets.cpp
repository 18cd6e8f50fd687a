#include "sheets.h"

#include "cp932.h"

#include <algorithm>
#include <array>
#include <memory>

#include <xlsxwriter.h>

namespace stampora::records {
namespace {

constexpr std::array<std::string_view, 8> detailHeaders{
    "社員番号", "日付", "出勤", "退勤", "外出回数", "外出時間", "勤務時間", "注意"};
constexpr std::array<std::string_view, 5> totalHeaders{
    "社員番号", "月", "出勤日数", "勤務時間", "注意のある行"};

// The 退勤 as it stands in its row: the time alone on the row's own date,
// with its date on a later one.
std::string clockOutText(const TimesheetRow& row)
{
    const std::int64_t day = dayOf(*row.clockOut);
    const std::string time = timeText(*row.clockOut);
    return day == row.date() ? time : dateText(day) + " " + time;
}

// The eight texts of a 明細 row, as the CSV holds them.
std::array<std::string, 8> detailTexts(const TimesheetRow& row, const NumberTable& numbers)
{
    const bool shift = row.clockIn.has_value();
    return {numbers.text(row.number),
            dateText(row.date()),
            shift ? timeText(*row.clockIn) : "",
            row.clockOut ? clockOutText(row) : "",
            shift ? std::to_string(row.breaks) : "",
            shift ? durationText(row.breakMinutes) : "",
            row.worked ? durationText(*row.worked) : "",
            flagText(row)};
}

void appendCsvField(std::string& line, std::string_view text, CsvEncoding encoding)
{
    std::string field;
    if (encoding == CsvEncoding::Cp932)
        cp932::encode(text, field);
    else
        field = text;
    if (field.find_first_of("\",\r\n") == std::string::npos) {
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

// Typed text that a spreadsheet would run as a formula.
std::string defused(const std::string& number)
{
    if (!number.empty() && std::string_view("=+-@").find(number.front()) != std::string_view::npos)
        return "'" + number;
    return number;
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

lxw_format* numberFormat(lxw_workbook* book, const char* pattern)
{
    lxw_format* format = workbook_add_format(book);
    format_set_num_format(format, pattern);
    return format;
}

template <std::size_t N>
void writeHeader(lxw_worksheet* sheet, const std::array<std::string_view, N>& headers,
                 lxw_format* bold, const std::filesystem::path& file)
{
    for (std::size_t c = 0; c < N; ++c)
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                     std::string(headers[c]).c_str(), bold),
              file);
}

template <std::size_t N>
void finishSheet(lxw_worksheet* sheet, std::array<double, N> widths, std::size_t rows,
                 const std::filesystem::path& file)
{
    worksheet_freeze_panes(sheet, 1, 0);
    check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(rows),
                               static_cast<lxw_col_t>(N - 1)),
          file);
    for (std::size_t c = 0; c < N; ++c)
        // Room for the filter's button beside the text.
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                   std::min(widths[c] + 3, 60.0), nullptr),
              file);
}

} // namespace

std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         CsvEncoding encoding)
{
    std::string csv = encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    csv.reserve(csv.size() + 64 * (rows.size() + 1));
    const auto line = [&](const auto& fields) {
        bool first = true;
        for (const auto& field : fields) {
            if (!first)
                csv += ',';
            appendCsvField(csv, field, encoding);
            first = false;
        }
        csv += "\r\n";
    };
    line(detailHeaders);
    for (const TimesheetRow& row : rows) {
        std::array<std::string, 8> texts = detailTexts(row, numbers);
        texts[0] = defused(texts[0]);
        line(texts);
    }
    return csv;
}

void writeTimesheetXlsx(const std::filesystem::path& file, const std::vector<TimesheetRow>& rows,
                        const std::vector<MonthTotal>& totals, const NumberTable& numbers)
{
    constexpr std::size_t sheetRows = 1048576;
    if (rows.size() >= sheetRows)
        throw SheetError(file.string() + ": 行が " + std::to_string(rows.size())
                         + " 行あり、1 枚のシートに入りません（期間を分けるか CSV にしてください）");

    Workbook book(file);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* text = numberFormat(book.get(), "@");
    lxw_format* date = numberFormat(book.get(), "yyyy/mm/dd");
    lxw_format* time = numberFormat(book.get(), "hh:mm");
    lxw_format* dateTime = numberFormat(book.get(), "yyyy/mm/dd hh:mm");
    lxw_format* month = numberFormat(book.get(), "yyyy/mm");
    lxw_format* duration = numberFormat(book.get(), "[h]:mm");

    // Widths come first: each row leaves memory once written.
    std::array<double, 8> detailWidths{};
    for (std::size_t c = 0; c < detailHeaders.size(); ++c)
        detailWidths[c] = displayWidth(detailHeaders[c]);
    for (const TimesheetRow& row : rows) {
        const std::array<std::string, 8> texts = detailTexts(row, numbers);
        for (std::size_t c = 0; c < texts.size(); ++c)
            detailWidths[c] = std::max(detailWidths[c], displayWidth(texts[c]));
    }

    lxw_worksheet* detail = workbook_add_worksheet(book.get(), "明細");
    lxw_worksheet* summary = workbook_add_worksheet(book.get(), "集計");
    if (detail == nullptr || summary == nullptr)
        throw SheetError(file.string() + ": シートを作れません");
    finishSheet(detail, detailWidths, rows.size(), file);
    writeHeader(detail, detailHeaders, bold, file);
    lxw_row_t r = 1;
    for (const TimesheetRow& row : rows) {
        check(worksheet_write_string(detail, r, 0, numbers.text(row.number).c_str(), text), file);
        lxw_datetime day = cellTime(row.date() * 1440);
        check(worksheet_write_datetime(detail, r, 1, &day, date), file);
        if (row.clockIn) {
            lxw_datetime in = cellTime(*row.clockIn);
            check(worksheet_write_datetime(detail, r, 2, &in, time), file);
        }
        if (row.clockOut) {
            lxw_datetime out = cellTime(*row.clockOut);
            const bool sameDay = dayOf(*row.clockOut) == row.date();
            check(worksheet_write_datetime(detail, r, 3, &out, sameDay ? time : dateTime), file);
        }
        if (row.clockIn) {
            check(worksheet_write_number(detail, r, 4, row.breaks, nullptr), file);
            check(worksheet_write_number(detail, r, 5, cellDuration(row.breakMinutes), duration),
                  file);
        }
        if (row.worked)
            check(worksheet_write_number(detail, r, 6, cellDuration(*row.worked), duration), file);
        if (const std::string flags = flagText(row); !flags.empty())
            check(worksheet_write_string(detail, r, 7, flags.c_str(), nullptr), file);
        ++r;
    }

    std::array<double, 5> totalWidths{};
    for (std::size_t c = 0; c < totalHeaders.size(); ++c)
        totalWidths[c] = displayWidth(totalHeaders[c]);
    totalWidths[1] = std::max(totalWidths[1], 7.0);
    totalWidths[3] = std::max(totalWidths[3], 7.0);
    for (const MonthTotal& total : totals)
        totalWidths[0] = std::max(totalWidths[0], displayWidth(numbers.text(total.number)));
    finishSheet(summary, totalWidths, totals.size(), file);
    writeHeader(summary, totalHeaders, bold, file);
    r = 1;
    for (const MonthTotal& total : totals) {
        check(worksheet_write_string(summary, r, 0, numbers.text(total.number).c_str(), text),
              file);
        lxw_datetime first{total.year, total.month, 1, 0, 0, 0.0};
        check(worksheet_write_datetime(summary, r, 1, &first, month), file);
        check(worksheet_write_number(summary, r, 2, total.daysWorked, nullptr), file);
        check(worksheet_write_number(summary, r, 3, cellDuration(total.worked), duration), file);
        check(worksheet_write_number(summary, r, 4, total.flaggedRows, nullptr), file);
        ++r;
    }
    book.close(file);
}

} // namespace stampora::records
