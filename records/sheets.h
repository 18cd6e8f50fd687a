#pragma once

// The timesheet's files: the detail rows as CSV, and the workbook with 明細,
// 集計 and an attendance book (出勤簿) per number, set up to print.
#include "records/timesheet.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

enum class CsvEncoding {
    Utf8,   // with a byte order mark, which Excel needs to read UTF-8
    Cp932,  // for tools that read only Shift_JIS
};

// The columns of 明細 (and of the CSV), and of 集計.
inline constexpr std::array<std::string_view, 11> detailHeaders{
    "社員番号", "日付", "出勤", "退勤", "外出回数", "外出時間", "勤務時間",
    "時間外", "深夜", "休日", "注意"};
inline constexpr std::array<std::string_view, 9> totalHeaders{
    "社員番号", "月", "出勤日数", "勤務時間", "時間外", "60時間超", "休日", "深夜", "注意のある行"};
// An attendance book's columns: 明細's without the number, the weekday after
// the date.
inline constexpr std::array<std::string_view, 11> bookHeaders{
    "日付", "曜日", "出勤", "退勤", "外出回数", "外出時間", "勤務時間", "時間外", "深夜", "休日",
    "注意"};

// A 明細 row's texts, as the CSV holds them (before a formula-like number is
// defused): the number, "2003/02/15", "08:00", the 退勤 with its date when
// it falls on a later one, the going-outs, then durations as "8:05"; empty
// where the row has no such value.
std::array<std::string, 11> detailTexts(const TimesheetRow& row, const NumberTable& numbers);

// A 集計 row's texts: the month as "2003/02", counts, durations as "8:05".
std::array<std::string, 9> totalTexts(const MonthTotal& total, const NumberTable& numbers);

// An attendance book line's texts: the date and weekday always, the row's
// texts (as detailTexts, without the number) when it has one.
std::array<std::string, 11> bookTexts(const BookLine& line);

// The 明細 rows as CSV: a header line, then one line per row, CR LF after
// each. A number that a spreadsheet would take for a formula (it starts
// with =, +, - or @) is written after an apostrophe.
std::string timesheetCsv(const std::vector<TimesheetRow>& rows, const NumberTable& numbers,
                         CsvEncoding encoding);

class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the workbook to `file` (which must already exist or be creatable):
// 明細 with the rows, 集計 with the month totals, the period and the
// settings, and a 出勤簿 sheet per number. Numbers are text cells, dates and
// times date-time cells, durations [h]:mm; headers stay in view, carry a
// filter and are repeated on every printed page; every sheet prints one A4
// page wide. Throws SheetError.
void writeTimesheetXlsx(const std::filesystem::path& file, const Timesheet& sheet);

// The 出勤簿 sheets' names, one per number in order: the number with what a
// sheet name cannot hold replaced, at most 31 characters, unique among
// themselves and beside 明細 and 集計 as a spreadsheet compares names.
std::vector<std::string> bookSheetNames(const std::vector<std::string>& numbers);

enum class OutputFormat { Csv, Xlsx };

// The format an output file's name asks for (.csv or .xlsx, any case);
// nothing for any other name.
std::optional<OutputFormat> outputFormatOf(const std::filesystem::path& file);

// Saves the timesheet to `file`, in the format its name asks for, as
// stampora-records timesheet -o does: never over a record file of
// `folders`, and written under a temporary name and renamed into place.
// Throws OutputError or SheetError, whose what() names the file and says why.
void saveTimesheet(const Timesheet& sheet, const std::filesystem::path& file,
                   const std::vector<std::filesystem::path>& folders,
                   CsvEncoding encoding = CsvEncoding::Utf8);

} // namespace stampora::records
