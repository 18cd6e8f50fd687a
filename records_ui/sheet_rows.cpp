#include "records_ui/sheet_rows.h"

#include "core/record_journal.h"
#include "records/sheets.h"
#include "records/calendar.h"
#include "records/table_shades.h"
#include "records_ui/qt_dates.h"
#include "records_ui/qt_text.h"

#include <algorithm>

namespace rec = stampora::records;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool sheetIn(const Reading& reading) { return reading && reading->sheet; }

} // namespace

int DetailRows::rowCount() const
{
    return sheetIn(reading_) ? static_cast<int>(reading_->sheet->rows.size()) : 0;
}

std::span<const std::string_view> DetailRows::headers() const { return rec::detailHeaders; }

QString DetailRows::text(int row, int column) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::TimesheetRow& shown = sheet.rows[at(row)];
    return ::text(
        rec::detailTexts(shown, sheet.numbers, sheet.staff.name(shown.number))[at(column)]);
}

const rec::TimesheetRow* DetailRows::rowAt(int row) const
{
    if (!sheetIn(reading_) || row < 0 || row >= rowCount())
        return nullptr;
    return &reading_->sheet->rows[at(row)];
}

bool DetailRows::flagged(int row) const { return reading_->sheet->rows[at(row)].flags != 0; }

QString DetailRows::kana(int row) const
{
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::Employee* employee = sheet.staff.employee(sheet.rows[at(row)].number);
    return employee != nullptr ? ::text(employee->kana()) : QString();
}

void NumberFilter::setNumber(const QString& number)
{
    if (number == number_)
        return;
    number_ = number;
    invalidateRowsFilter();
}

bool NumberFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (number_.isEmpty())
        return true;
    const QModelIndex number = sourceModel()->index(sourceRow, column_, sourceParent);
    if (number.data().toString() == number_)
        return true;
    // A table whose number is not its first column has no 氏名 beside it.
    if (column_ != 0)
        return false;
    // A name is found by any part of it, as a clerk remembers it.
    const QModelIndex name = sourceModel()->index(sourceRow, 1, sourceParent);
    return name.data().toString().contains(number_, Qt::CaseInsensitive)
        || number.data(KanaRole).toString().contains(number_, Qt::CaseInsensitive);
}

QString TotalRows::numberAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const rec::Timesheet& sheet = *reading_->sheet;
    return ::text(sheet.numbers.text(sheet.totals[at(row)].number));
}

int TotalRows::rowCount() const
{
    return sheetIn(reading_) ? static_cast<int>(reading_->sheet->totals.size()) : 0;
}

void TotalRows::show(Reading reading)
{
    reading_ = std::move(reading);
    crossingPeople_ = 0;
    if (!sheetIn(reading_))
        return;
    const rec::Timesheet& sheet = *reading_->sheet;
    std::optional<std::uint32_t> last;
    for (const rec::MonthTotal& total : sheet.totals)
        if (total.limits && total.limits->crossed != 0 && last != total.number) {
            ++crossingPeople_;
            last = total.number;
        }
    const rec::CalendarMonth running =
        rec::payMonthOf(dayOfDate(QDate::currentDate()), sheet.settings.closingDay);
    runningMonth_ = rec::monthIndex(running.year, running.month);
}

std::span<const std::string_view> TotalRows::headers() const { return rec::totalSheetHeaders; }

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
    QString shown = ::text(rec::totalSheetTexts(total, sheet.numbers, sheet.staff.name(total.number))[at(column)]);
    if (column != limitColumn)
        return shown;
    // The words carry it; the sign and the tint repeat it for the eye.
    if (!shown.isEmpty())
        return QStringLiteral("▲ ") + shown;
    return near(row) ? QStringLiteral("△ ") + ::text(rec::nearLimitText) : shown;
}

std::optional<QColor> TotalRows::cellTint(int row, int column) const
{
    if (column != limitColumn)
        return std::nullopt;
    const rec::MonthTotal& total = reading_->sheet->totals[at(row)];
    if (total.limits && total.limits->crossed != 0)
        return QColor(QRgb(rec::limitShade));
    if (near(row))
        return QColor(255, 243, 205);
    return std::nullopt;
}

bool TotalRows::flagged(int row) const { return reading_->sheet->totals[at(row)].flaggedRows > 0; }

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
    if (name.empty())
        return ::text(sheet.numbers.text(number));
    return ::text(sheet.numbers.text(number)) + QLatin1Char(' ') + ::text(name);
}

void BookRows::show(Reading reading, std::optional<std::uint32_t> number)
{
    reading_ = std::move(reading);
    number_ = number;
    lines_.clear();
    if (sheetIn(reading_) && reading_->sheet->days && number_)
        lines_ = rec::attendanceBook(reading_->sheet->rows, *number_, *reading_->sheet->days);
}

std::span<const std::string_view> BookRows::headers() const { return rec::bookHeaders; }

QString BookRows::text(int row, int column) const
{
    return ::text(rec::bookTexts(lines_[at(row)])[at(column)]);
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

namespace {

// The rows of a folder in 確認.
std::size_t findingRowsOf(const rec::FolderReading& folder)
{
    const std::size_t last = folder.error.empty() && !folder.check ? 0 : 1;
    if (!folder.check)
        return last;
    return folder.check->findings.size() + folder.check->correctionFindings.size() + last;
}

} // namespace

void FindingRows::show(const Reading& reading)
{
    reading_ = reading;
    starts_.clear();
    rows_ = 0;
    counts_ = {};
    failed_ = 0;
    if (!reading)
        return;
    for (const rec::FolderReading& folder : reading->folders) {
        starts_.push_back(rows_);
        rows_ += findingRowsOf(folder);
        if (folder.check)
            counts_ += folder.check->counts;
        if (!folder.error.empty())
            ++failed_;
    }
}

FindingRows::Place FindingRows::place(int row) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), at(row));
    const auto folder = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {&reading_->folders[folder], at(row) - starts_[folder]};
}

bool FindingRows::flagged(int row) const
{
    const auto [folder, index] = place(row);
    if (folder->check) {
        const std::vector<rec::Finding>& findings = folder->check->findings;
        if (index < findings.size())
            return findings[index].kind != rec::FindingKind::CopyLines;
        if (index < findings.size() + folder->check->correctionFindings.size())
            return true;
    }
    return !folder->error.empty() || !folder->check->counts.sound();
}

QString FindingRows::text(int row, int column) const
{
    const auto [folder, index] = place(row);
    std::array<QString, ColumnCount> texts;
    texts[Folder] = QString::fromStdString(folder->directory.string());
    const std::size_t findings = folder->check ? folder->check->findings.size() : 0;
    const std::size_t corrections = folder->check ? folder->check->correctionFindings.size() : 0;
    if (index < findings) {
        const rec::Finding& finding = folder->check->findings[index];
        if (finding.kind != rec::FindingKind::MoreDifferences)
            texts[File] = ::text(stampora::recordFileNames[finding.copy]);
        texts[Line] = finding.line > 0 ? QString::number(finding.line) : QString();
        texts[Kind] = ::text(rec::findingKindText(finding.kind));
        texts[What] = ::text(finding.what);
        texts[Shown] = ::text(finding.shown);
    } else if (index < findings + corrections) {
        const rec::CorrectionFinding& finding = folder->check->correctionFindings[index - findings];
        texts[File] = ::text(rec::correctionsFileName);
        texts[Line] = QString::number(finding.line);
        texts[Kind] = QStringLiteral("打刻修正");
        texts[What] = ::text(rec::findingText(finding));
        texts[Shown] = ::text(finding.shown);
    } else if (!folder->error.empty()) {
        texts[Kind] = QStringLiteral("読めません");
        texts[What] = ::text(folder->error);
    } else {
        texts[Kind] = QStringLiteral("結果");
        texts[What] = ::text(rec::verdictText(folder->check->counts));
    }
    return texts[at(column)];
}

std::span<const std::string_view> FindingRows::headers() const
{
    static constexpr std::array<std::string_view, ColumnCount> names{
        "フォルダ", "ファイル", "行", "種類", "内容", "行の中身"};
    return names;
}

