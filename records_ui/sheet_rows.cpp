/*
 * Row sources that turn a shared Reading into cell texts through the library's column descriptors.
 * Each one keeps its titles and the place of one column found by title (the flag or limit column),
 * and answers rowCount, text, flagged and faulty; the per-row calls index the sheet unchecked, so
 * they need a reading with a sheet and a row below rowCount. Flag and limit cells get a leading ✖,
 * △ or ▲ beside the library's words. FaultFilter and NumberFilter sit above these as proxies,
 * reading FaultRole, KanaRole and display data from their source model.
 */
#include "records_ui/sheet_rows.h"

#include "records/sheets/attendance_book.h"
#include "records/sheets/cell_texts.h"
#include "records/figures/timesheet.h"
#include "records/base/calendar.h"
#include "records/base/number_search.h"
#include "records/sheets/table_shades.h"
#include "records_ui/qt_dates.h"
#include "records_pages/qt_text.h"

#include <algorithm>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

// Rows and columns arrive as Qt's int; every vector and span index goes through this one cast.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The column is found by its title, so when the library reorders its columns the flag or limit
// column moves with them.
template <class Row>
int placeOf(rec::Columns<Row> columns, std::string_view title)
{
    return static_cast<int>(rec::columnPlace(columns, title));
}

template <class Row>
bool alignedRight(rec::Columns<Row> columns, int column)
{
    return columns[at(column)].align == rec::Align::Right;
}

// A missing reading and a reading without a timesheet both count as no rows.
bool sheetIn(const Reading& reading) { return reading && reading->sheet; }

} // namespace

DetailRows::DetailRows(rec::Columns<rec::DetailLine> columns)
    : columns_(columns), titles_(rec::columnTitles(columns)), flagColumn_(placeOf(columns, rec::flagTitle))
{
}

bool DetailRows::rightAligned(int column) const { return alignedRight(columns_, column); }

int DetailRows::rowCount() const
{
    return sheetIn(reading_) ? static_cast<int>(reading_->sheet->rows.size()) : 0;
}

std::span<const std::string_view> DetailRows::headers() const { return titles_; }

// Each cell builds a DetailLine from the row, the number texts and the staff name for the row's
// number, then asks the library for that column's text.
QString DetailRows::text(int row, int column) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::TimesheetRow& shown = sheet.rows[at(row)];
    const QString words = ::text(rec::columnText(
        columns_[at(column)], rec::DetailLine{shown, sheet.numbers, sheet.staff.name(shown.number)}));
    return column == flagColumn_ ? markedFlagText(shown, words) : words;
}

// The bounds-checked accessor: a row out of range, or no sheet, gives nullptr.
const rec::TimesheetRow* DetailRows::rowAt(int row) const
{
    if (!sheetIn(reading_) || row < 0 || row >= rowCount())
        return nullptr;
    return &reading_->sheet->rows[at(row)];
}

bool DetailRows::flagged(int row) const { return reading_->sheet->rows[at(row)].flags != 0; }

bool DetailRows::faulty(int row) const
{
    return rec::needsCorrection(reading_->sheet->rows[at(row)].flags);
}

// Flags of 0 leave the words alone; flags that need correction prefix ✖ 要修正：, and any other flags
// prefix △. So X with a correction flag reads ✖ 要修正：X.
QString markedFlagText(const rec::TimesheetRow& row, const QString& words)
{
    if (row.flags == 0)
        return words;
    return (rec::needsCorrection(row.flags) ? QStringLiteral("✖ 要修正：") : QStringLiteral("△ "))
        + words;
}

void FaultFilter::setFaultsOnly(bool only)
{
    if (only == only_)
        return;
    only_ = only;
    invalidateRowsFilter();
}

bool FaultFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // When off, every row passes; when on, only rows whose column 0 answers true for FaultRole
    // pass.
    return !only_ || sourceModel()->index(sourceRow, 0, sourceParent).data(FaultRole).toBool();
}

QString DetailRows::kana(int row) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    // The row's number may have no employee in the staff list, and then the kana is empty.
    const rec::Employee* employee = sheet.staff.employee(sheet.rows[at(row)].number);
    return employee != nullptr ? ::text(employee->kana()) : QString();
}

// The typed text's number key and width-folded form are worked out once here, so filtering does
// not redo them for every row.
void NumberFilter::setNumber(const QString& number)
{
    if (number == number_)
        return;
    number_ = number;
    const std::string typed = number.toStdString();
    key_ = rec::numberKey(typed);
    folded_ = QString::fromStdString(rec::foldWidth(typed));
    invalidateRowsFilter();
}

bool NumberFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (number_.isEmpty())
        return true;
    const QModelIndex number = sourceModel()->index(sourceRow, column_, sourceParent);
    // A number match comes first: the cell and the typed text are compared by numberKey, not as
    // raw strings.
    if (rec::numberKey(number.data().toString().toStdString()) == key_)
        return true;
    // A table whose number is not its first column has no 氏名 beside it.
    if (column_ != 0)
        return false;
    // A name is found by any part of it, as a clerk remembers it.
    const QString name = sourceModel()->index(sourceRow, 1, sourceParent).data().toString();
    const QString kana = number.data(KanaRole).toString();
    // The width-folded and the raw typed text are both tried against the name and the kana,
    // ignoring case, so either form finds a match.
    return name.contains(folded_, Qt::CaseInsensitive) || kana.contains(folded_, Qt::CaseInsensitive)
        || name.contains(number_, Qt::CaseInsensitive) || kana.contains(number_, Qt::CaseInsensitive);
}

QString TotalRows::numberAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const rec::Timesheet& sheet = *reading_->sheet;
    return ::text(sheet.numbers.text(sheet.totals[at(row)].number));
}

TotalRows::TotalRows(rec::Columns<rec::TotalLine> columns)
    : columns_(columns), titles_(rec::columnTitles(columns)), limitColumn_(placeOf(columns, rec::limitTitle))
{
}

bool TotalRows::rightAligned(int column) const { return alignedRight(columns_, column); }

int TotalRows::rowCount() const
{
    return sheetIn(reading_) ? static_cast<int>(reading_->sheet->totals.size()) : 0;
}

// Besides storing the reading, show derives how many people crossed a limit and which pay month is
// running.
void TotalRows::show(Reading reading)
{
    reading_ = std::move(reading);
    crossingPeople_ = 0;
    if (!sheetIn(reading_))
        return;
    const rec::Timesheet& sheet = *reading_->sheet;
    std::optional<std::uint32_t> last;
    // A number is counted again only when another crossing number came between: totals A, A, B,
    // all crossed, give 2, but A, B, A give 3.
    for (const rec::MonthTotal& total : sheet.totals)
        if (total.limits && total.limits->crossed != 0 && last != total.number) {
            ++crossingPeople_;
            last = total.number;
        }
    // Today's pay month depends on the settings' closing day; monthIndex makes it comparable with
    // each total's year and month.
    const rec::CalendarMonth running =
        rec::payMonthOf(dayOfDate(QDate::currentDate()), sheet.settings.closingDay);
    runningMonth_ = rec::monthIndex(running.year, running.month);
}

std::span<const std::string_view> TotalRows::headers() const { return titles_; }

// Near shows only for a month that has not crossed and is the running pay month; earlier months
// that came near are not marked.
bool TotalRows::near(int row) const
{
    const rec::MonthTotal& total = reading_->sheet->totals[at(row)];
    return total.limits && total.limits->crossed == 0 && total.limits->near
        && rec::monthIndex(total.year, total.month) == runningMonth_;
}

QString TotalRows::text(int row, int column) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::MonthTotal& total = sheet.totals[at(row)];
    QString shown = ::text(rec::columnText(columns_[at(column)],
                                           rec::TotalLine{total, sheet.numbers, sheet.staff.name(total.number)}));
    // A crossing already has the library's words, which get ▲; an empty cell in the running month
    // that is near gets △ with nearLimitText.
    if (column != limitColumn_)
        return shown;
    // The words carry it; the sign and the tint repeat it for the eye.
    if (!shown.isEmpty())
        return QStringLiteral("▲ ") + shown;
    return near(row) ? QStringLiteral("△ ") + ::text(rec::nearLimitText) : shown;
}

std::optional<QColor> TotalRows::cellTint(int row, int column) const
{
    if (column != limitColumn_)
        return std::nullopt;
    const rec::MonthTotal& total = reading_->sheet->totals[at(row)];
    // A crossing takes the library's shade before near's yellow; near requires no crossing, so a
    // month never shows both.
    if (total.limits && total.limits->crossed != 0)
        return QColor(QRgb(rec::limitShade));
    if (near(row))
        return QColor(255, 243, 205);
    return std::nullopt;
}

bool TotalRows::flagged(int row) const { return reading_->sheet->totals[at(row)].flaggedRows > 0; }

// faulty counts rows that need correction and flagged counts rows with any flags, so a month can
// be flagged but not faulty.
bool TotalRows::faulty(int row) const { return reading_->sheet->totals[at(row)].correctionRows > 0; }

QString TotalRows::kana(int row) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::Employee* employee = sheet.staff.employee(sheet.totals[at(row)].number);
    return employee != nullptr ? ::text(employee->kana()) : QString();
}

void EmployeeRows::show(Reading reading)
{
    reading_ = std::move(reading);
    numbers_.clear();
    if (sheetIn(reading_))
        numbers_ = reading_->sheet->people;
}

std::optional<std::uint32_t> EmployeeRows::numberAt(int row) const
{
    if (row < 0 || at(row) >= numbers_.size())
        return std::nullopt;
    return numbers_[at(row)];
}

// Matches only the number's text, not the name that text shows beside it.
int EmployeeRows::rowOf(const QString& number) const
{
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        if (::text(reading_->sheet->numbers.text(numbers_[i])) == number)
            return static_cast<int>(i);
    return -1;
}

std::span<const std::string_view> EmployeeRows::headers() const
{
    static constexpr std::array<std::string_view, 1> header{"社員番号"};
    return header;
}

QString EmployeeRows::text(int row, int) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const std::uint32_t number = numbers_[at(row)];
    const std::string_view name = sheet.staff.name(number);
    // With no name in the staff list the cell is the number alone; otherwise it is the number, a
    // space and the name.
    if (name.empty())
        return ::text(sheet.numbers.text(number));
    return ::text(sheet.numbers.text(number)) + QLatin1Char(' ') + ::text(name);
}

BookRows::BookRows(rec::Columns<rec::BookLine> columns)
    : columns_(columns), titles_(rec::columnTitles(columns)), flagColumn_(placeOf(columns, rec::flagTitle))
{
}

bool BookRows::rightAligned(int column) const { return alignedRight(columns_, column); }

void BookRows::show(Reading reading, std::optional<std::uint32_t> number)
{
    reading_ = std::move(reading);
    number_ = number;
    lines_.clear();
    if (sheetIn(reading_) && reading_->sheet->days && number_)
        lines_ = rec::attendanceBook(reading_->sheet->rows, *number_, *reading_->sheet->days);
}

std::span<const std::string_view> BookRows::headers() const { return titles_; }

QString BookRows::text(int row, int column) const
{
    const rec::BookLine& line = lines_[at(row)];
    const QString words = ::text(rec::columnText(columns_[at(column)], line));
    // A line for a day without a row has no flags to mark, so its words are left as they are.
    return column == flagColumn_ && line.row != nullptr ? markedFlagText(*line.row, words) : words;
}

const rec::BookLine* BookRows::lineAt(int row) const
{
    if (row < 0 || at(row) >= lines_.size())
        return nullptr;
    return &lines_[at(row)];
}

bool BookRows::flagged(int row) const
{
    const rec::BookLine& line = lines_[at(row)];
    return line.row != nullptr && line.row->flags != 0;
}

bool BookRows::faulty(int row) const
{
    const rec::BookLine& line = lines_[at(row)];
    return line.row != nullptr && rec::needsCorrection(line.row->flags);
}

BookTotalRows::BookTotalRows(const rec::SheetTables& tables)
    : tables_(tables), titles_(rec::titlesUnder(tables.totals))
{
    // Only columns with a non-empty under get an alignment entry, so right_ is indexed by position
    // among those columns.
    for (const rec::Column<rec::TotalLine>& column : tables.totals)
        if (!column.under.empty())
            right_.push_back(column.align == rec::Align::Right);
}

bool BookTotalRows::rightAligned(int column) const { return right_[at(column)]; }

void BookTotalRows::show(const Reading& reading, std::optional<std::uint32_t> number)
{
    texts_.clear();
    // texts_ holds the totals' texts ready-made by attendanceBookOf, so text only indexes them; no
    // number or no sheet leaves texts_ empty.
    if (sheetIn(reading) && number)
        texts_ = rec::attendanceBookOf(*reading->sheet, *number, tables_).totals;
}

std::span<const std::string_view> BookTotalRows::headers() const { return titles_; }

QString BookTotalRows::text(int row, int column) const
{
    return ::text(texts_[at(row)].texts[at(column)]);
}

bool BookTotalRows::flagged(int row) const { return texts_[at(row)].total.flaggedRows > 0; }

bool BookTotalRows::faulty(int row) const { return texts_[at(row)].total.correctionRows > 0; }

} // namespace stampora::records_ui
