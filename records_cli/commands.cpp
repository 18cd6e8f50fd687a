/*
 * Turns the option strings of the check and timesheet commands into settings, reads the record
 * folders, and prints reports or writes the timesheet, returning exitSound, exitFound or
 * exitError. runCheck reads one folder at a time through passFolder, sharing one NumberTable and
 * CopyFinder across folders, and prints each folder's report as it goes; with a staff list it
 * checks the events gathered from all folders at the end. runTimesheet checks every option before
 * reading anything, then reads all folders through readTimesheet, sends warnings to `err` and
 * writes CSV, workbook or PDF. In both commands a failure ends as one line on `err` after
 * programName.
 */
#include "records_cli/commands.h"

#include "records/base/calendar.h"
#include "records/base/output_file.h"
#include "records/base/system_reason.h"
#include "records/check/check.h"
#include "records/figures/figures.h"
#include "records/figures/timesheet.h"
#include "records/front/folder_corrections.h"
#include "records/front/folder_reading.h"
#include "records/reading/file_reading.h"
#include "records/reading/folder_copies.h"
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"
#include "records/sheets/csv_writer.h"
#include "records/sheets/timesheet_saving.h"
#include "records/staff/staff_file.h"
#include "records_cli/check_report.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <new>
#include <optional>
#include <ostream>

#include <sys/stat.h>

namespace stampora::records {
namespace {

constexpr std::string_view programName = "stampora-records: ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal of one or two digits, as the numeric options take.
std::optional<int> twoDigits(std::string_view text)
{
    // The digit check comes first because from_chars alone would accept a leading minus: "07"
    // gives 7, while "-1", "123" and "" give nothing.
    int value = 0;
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), isDigit)
        || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{})
        return std::nullopt;
    return value;
}

// Both commands call this before anything else, so an empty folder list always reads the working
// folder.
void useCurrentFolderIfNone(std::vector<std::filesystem::path>& folders)
{
    if (folders.empty())
        folders.emplace_back(".");
}

// Days since 1970-01-01 of "YYYY-MM-DD".
std::int64_t parseDay(const std::string& text, const char* option)
{
    // The option's name goes into the message so the user sees whether --from or --to was wrong.
    const std::optional<std::int64_t> day = parseIsoDate(text);
    if (!day)
        throw UsageError(std::string(option) + " には YYYY-MM-DD の形で正しい日付を指定してください: "
                         + text);
    return *day;
}

int requestedClosingDay(const TimesheetRequest& request)
{
    // An empty option means closing at the month's end; any other text must pass parseClosingDay
    // or the command stops as a usage error.
    if (request.closingDay.empty())
        return monthEndClosing;
    const std::optional<int> day = parseClosingDay(request.closingDay);
    if (!day)
        throw UsageError("--closing-day には 1 から 28 の日か 末 を指定してください: " + request.closingDay);
    return *day;
}

DateRange requestedRange(const TimesheetRequest& request, int closingDay)
{
    DateRange range;
    // A --month range is worked out by parseMonth from the closing day, which is why runTimesheet
    // parses the closing day first; --month and --from/--to exclude each other.
    if (!request.month.empty()) {
        if (!request.from.empty() || !request.to.empty())
            throw UsageError("--month と --from/--to は一緒に指定できません");
        return parseMonth(request.month, closingDay);
    }
    // Either end may be left open; an absent end stays unset in the DateRange.
    if (!request.from.empty())
        range.from = parseDay(request.from, "--from");
    if (!request.to.empty())
        range.to = parseDay(request.to, "--to");
    // Equal dates are allowed, giving a one-day range; only a reversed pair is refused, and only
    // when both ends are given.
    if (range.from && range.to && *range.from > *range.to)
        throw UsageError("--from の日付が --to の日付より後です");
    if (periodTooLong(range))
        throw UsageError("--from と --to の" + periodTooLongText());
    return range;
}

FigureSettings requestedSettings(const TimesheetRequest& request)
{
    // Settings start from FigureSettings' defaults and each option overrides only when given;
    // "none" clears the legal holiday entirely.
    FigureSettings settings;
    if (request.holiday == "none") {
        settings.legalHoliday.reset();
    } else if (!request.holiday.empty()) {
        settings.legalHoliday = parseWeekday(request.holiday);
        if (!settings.legalHoliday)
            throw UsageError("--holiday には 日 月 火 水 木 金 土 のどれか（sun .. sat も可）か none を指定してください: "
                             + request.holiday);
    }
    if (!request.weekStart.empty()) {
        const std::optional<int> start = parseWeekday(request.weekStart);
        if (!start)
            throw UsageError("--week-start には 日 月 火 水 木 金 土 のどれか（sun .. sat も可）を指定してください: "
                             + request.weekStart);
        settings.weekStart = *start;
    }
    if (!request.weeklyHours.empty()) {
        // twoDigits refuses anything longer than two digits or with a non-digit before
        // validWeeklyHours decides the value.
        const std::optional<int> hours = twoDigits(request.weeklyHours);
        if (!hours || !validWeeklyHours(*hours))
            throw UsageError("--weekly-hours には 40 か 44 を指定してください: " + request.weeklyHours);
        settings.weeklyHours = *hours;
    }
    if (!request.agreementStart.empty()) {
        // The month must be 1 to 12: "4" gives 4, while "0" or "13" is refused.
        const std::optional<int> month = twoDigits(request.agreementStart);
        if (!month || *month < 1 || *month > 12)
            throw UsageError("--agreement-start には 1 から 12 の月を指定してください: "
                             + request.agreementStart);
        settings.agreement.startMonth = *month;
    }
    // Copied whether or not the flag was given, so the default false also overrides whatever
    // FigureSettings holds.
    settings.agreement.specialClause = request.specialClause;
    return settings;
}

enum class OutputKind { Stdout, Csv, Xlsx, Pdf };

// "-" means CSV on standard output; other names are classed by outputFormatOf. The Pdf case breaks
// out of the switch so that a PDF is accepted only when the caller supplied booksPdf.
OutputKind outputKind(const TimesheetRequest& request)
{
    if (request.output.empty())
        throw UsageError("出力先を -o で指定してください（.xlsx、.csv、または標準出力の -）");
    if (request.output == "-")
        return OutputKind::Stdout;
    const std::optional<OutputFormat> format = outputFormatOf(request.output);
    if (!format)
        throw UsageError(request.output
                         + ": 出力ファイルの名前は .xlsx か .csv（出勤簿だけなら .pdf）で終えてください");
    switch (*format) {
    case OutputFormat::Csv: return OutputKind::Csv;
    case OutputFormat::Xlsx: return OutputKind::Xlsx;
    case OutputFormat::Pdf: break;
    }
    if (!request.booksPdf)
        throw UsageError(request.output + ": この stampora-records は PDF を書けません");
    return OutputKind::Pdf;
}

CsvEncoding csvEncoding(const TimesheetRequest& request, OutputKind kind)
{
    // Empty or "utf-8" is accepted for every output kind; "cp932" only for a .csv file or standard
    // output.
    if (request.encoding.empty() || request.encoding == "utf-8")
        return CsvEncoding::Utf8;
    if (request.encoding != "cp932")
        throw UsageError("--encoding には utf-8 か cp932 を指定してください: " + request.encoding);
    if (kind == OutputKind::Xlsx || kind == OutputKind::Pdf)
        throw UsageError("--encoding は CSV の出力にだけ使えます");
    return CsvEncoding::Cp932;
}

// The 社員名簿 named on the command line, or nothing; throws StaffListError.
std::shared_ptr<const StaffList> requestedStaff(const std::filesystem::path& file)
{
    // An empty path means no list; callers take a null pointer as "no staff check".
    if (file.empty())
        return nullptr;
    return std::make_shared<const StaffList>(readStaffList(file));
}

// The rows of every folder checked against the 社員名簿, after the folders'
// reports; whether anything was found.
bool reportStaff(std::vector<Event> events, NumberTable numbers,
                 std::shared_ptr<const StaffList> staff, const std::filesystem::path& file,
                 std::ostream& out)
{
    // A timesheet over all folders with default range and settings is built only so its rows can
    // be checked by staffWarnings.
    const Timesheet sheet = buildTimesheet(std::move(events), std::move(numbers), {}, {}, staff);
    const std::vector<std::string> found = staffWarnings(sheet.rows, sheet.staff, sheet.numbers);
    out << "\n社員名簿 " << file.string() << ":\n";
    if (found.empty())
        out << "  名簿にない番号、在籍期間外の行はありません\n";
    for (const std::string& line : found)
        out << "  " << line << '\n';
    // True when at least one warning was printed, which lifts runCheck's status to exitFound.
    return !found.empty();
}

} // namespace

LockWaiting lockWaiting(const std::string& text, std::ostream& err)
{
    LockWaiting wait;
    if (!text.empty()) {
        // At most five characters, all digits, and no more than 86400: "86400" is taken, "86401"
        // refused by its value and "100000" by its length. An empty text keeps LockWaiting's
        // default.
        long seconds = -1;
        constexpr long mostSeconds = 24L * 60 * 60;
        if (text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)
            || std::from_chars(text.data(), text.data() + text.size(), seconds).ec != std::errc{}
            || seconds > mostSeconds)
            throw UsageError("--wait には待つ秒数を 0 から 86400 の整数で指定してください: " + text);
        wait.longest = std::chrono::seconds(seconds);
    }
    // The callback keeps `err` by reference, so the returned LockWaiting must not be used after
    // `err` is gone; `longest` is captured by value as set above.
    wait.waiting = [&err, longest = wait.longest](const std::filesystem::path& file) {
        err << programName << lockWaitingText(file, longest) << std::endl;
    };
    return wait;
}

int runCheck(std::vector<std::filesystem::path> folders, std::ostream& out, std::ostream& err,
             const std::filesystem::path& staffFile, const std::string& waitText)
{
    useCurrentFolderIfNone(folders);
    std::shared_ptr<const StaffList> staff;
    LockWaiting wait;
    // A bad --wait, a repeated folder or a faulty staff list is reported before any folder is
    // read, and nothing is printed to `out`.
    try {
        wait = lockWaiting(waitText, err);
        refuseRepeatedFolders(folders);
        staff = requestedStaff(staffFile);
    } catch (const std::runtime_error& e) {
        err << programName << e.what() << '\n';
        return exitError;
    }
    // A folder error sets exitError directly; found problems go through std::max, which keeps
    // whichever status ranks higher.
    int status = exitSound;
    bool first = true;
    NumberTable numbers;
    std::vector<Event> events;
    CopyFinder copies;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        FolderReading done;
        FolderCorrections corrected;
        // The event count before this folder lets its events be dropped again when no staff list
        // needs them.
        const std::size_t before = events.size();
        passFolder(folders[f], f, numbers, copies, events, done, corrected,
                   {nullptr, wait, true, f + 1 < folders.size()});
        // Only the list's check, which sees every folder, needs the events.
        if (!staff)
            events.resize(before);
        if (!done.error.empty()) {
            // `out` is flushed first so earlier reports appear before the error when both streams
            // reach the same terminal; a failed folder gets no report and does not count as the
            // first.
            out.flush();
            err << programName << done.error << '\n';
            status = exitError;
            continue;
        }
        // A blank line separates consecutive reports.
        if (!first)
            out << '\n';
        out << reportText(*done.check);
        first = false;
        if (!done.check->counts.sound())
            status = std::max(status, exitFound);
    }
    // The staff report comes after every folder's report and covers the events kept from all of
    // them.
    if (staff && reportStaff(std::move(events), std::move(numbers), staff, staffFile, out))
        status = std::max(status, exitFound);
    out.flush();
    // A failed write anywhere on `out` makes the result exitError, whatever status the checks
    // reached.
    if (!out) {
        err << programName << "標準出力に書き込めません\n";
        return exitError;
    }
    return status;
}

int runTimesheet(TimesheetRequest request, std::ostream& out, std::ostream& err)
{
    useCurrentFolderIfNone(request.folders);
    // Validation runs in a fixed order, since the range needs the closing day and the encoding
    // needs the output kind; all of it happens before any folder is read.
    try {
        refuseRepeatedFolders(request.folders);
        const int closingDay = requestedClosingDay(request);
        const DateRange range = requestedRange(request, closingDay);
        FigureSettings settings = requestedSettings(request);
        settings.closingDay = closingDay;
        const OutputKind kind = outputKind(request);
        const CsvEncoding encoding = csvEncoding(request, kind);
        // For a file output, refuseRecordFile checks the path against the folders before anything
        // is read or written.
        if (kind != OutputKind::Stdout)
            refuseRecordFile(request.output, request.folders);
        std::shared_ptr<const StaffList> staff = requestedStaff(request.staff);
        ReadingHooks hooks;
        hooks.locks = lockWaiting(request.wait, err);

        std::optional<TimesheetReading> reading =
            readTimesheet(request.folders, range, settings, hooks, !request.noCorrections,
                          std::move(staff));
        std::size_t warnings = 0;
        // A folder with an error is reported and skipped; only warnings from readable folders are
        // counted.
        for (const FolderReading& folder : reading->folders) {
            if (!folder.error.empty()) {
                err << programName << folder.error << '\n';
                continue;
            }
            for (const std::string& warning : timesheetWarnings(*folder.check)) {
                err << programName << "警告: " << warning << '\n';
                ++warnings;
            }
        }
        if (!reading->sheet)
            return exitError; // each folder's error said above why
        const Timesheet& sheet = *reading->sheet;
        for (const std::string& warning : staffWarnings(sheet.rows, sheet.staff, sheet.numbers)) {
            err << programName << "警告: " << warning << '\n';
            ++warnings;
        }

        // A PDF goes through the caller's booksPdf, a .xlsx or .csv file through saveTimesheet
        // with the chosen encoding, and "-" writes the CSV bytes straight to `out`.
        if (kind == OutputKind::Pdf) {
            request.booksPdf(sheet, request.output, request.folders);
        } else if (kind != OutputKind::Stdout) {
            saveTimesheet(sheet, request.output, request.folders, encoding);
        } else {
            const std::string csv = timesheetCsv(sheet.rows, sheet.numbers, sheet.staff, encoding);
            out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
            out.flush();
            if (!out)
                throw OutputError("標準出力に書き込めません");
        }
        // Warnings do not stop the output: the timesheet is written and the status becomes
        // exitFound.
        return warnings > 0 ? exitFound : exitSound;
    } catch (const std::bad_alloc&) {
        err << programName << outOfMemoryReason << '\n';
    } catch (const std::exception& e) {
        // Usage, read, sheet and output errors alike: nothing was written.
        err << programName << e.what() << '\n';
    }
    return exitError;
}

} // namespace stampora::records
