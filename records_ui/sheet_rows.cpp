#include "records_ui/sheet_rows.h"

#include "core/record_journal.h"
#include "records/sheets/attendance_book.h"
#include "records/sheets/cell_texts.h"
#include "records/figures/timesheet.h"
#include "records/base/calendar.h"
#include "records/base/number_search.h"
#include "records/front/finding_words.h"
#include "records/sheets/table_shades.h"
#include "records_ui/qt_dates.h"
#include "records_pages/qt_text.h"

#include <algorithm>

namespace rec = stampora::records;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The 注意 columns of 明細 and 出勤簿: their last.
constexpr int flagColumn = static_cast<int>(rec::detailHeaders.size()) - 1;
constexpr int bookFlagColumn = static_cast<int>(rec::bookHeaders.size()) - 1;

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
    const QString words = ::text(
        rec::detailTexts(shown, sheet.numbers, sheet.staff.name(shown.number))[at(column)]);
    return column == flagColumn ? markedFlagText(shown, words) : words;
}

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
    return !only_ || sourceModel()->index(sourceRow, 0, sourceParent).data(FaultRole).toBool();
}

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
    if (rec::numberKey(number.data().toString().toStdString()) == key_)
        return true;
    // A table whose number is not its first column has no 氏名 beside it.
    if (column_ != 0)
        return false;
    // A name is found by any part of it, as a clerk remembers it.
    const QString name = sourceModel()->index(sourceRow, 1, sourceParent).data().toString();
    const QString kana = number.data(KanaRole).toString();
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
    const rec::BookLine& line = lines_[at(row)];
    const QString words = ::text(rec::bookTexts(line)[at(column)]);
    return column == bookFlagColumn && line.row != nullptr ? markedFlagText(*line.row, words) : words;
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

void BookTotalRows::show(const Reading& reading, std::optional<std::uint32_t> number)
{
    texts_.clear();
    if (sheetIn(reading) && number)
        texts_ = rec::attendanceBookOf(*reading->sheet, *number).totals;
}

std::span<const std::string_view> BookTotalRows::headers() const { return rec::bookTotalHeaders; }

QString BookTotalRows::text(int row, int column) const
{
    return ::text(texts_[at(row)].texts[at(column)]);
}

bool BookTotalRows::flagged(int row) const { return texts_[at(row)].total.flaggedRows > 0; }

bool BookTotalRows::faulty(int row) const { return texts_[at(row)].total.correctionRows > 0; }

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
    folderRows_ = 0;
    rowsToCorrect_ = 0;
    counts_ = {};
    failed_ = 0;
    if (!reading)
        return;
    period_ = reading->sheet ? reading->sheet->range : rec::DateRange{};
    for (const rec::FolderReading& folder : reading->folders) {
        starts_.push_back(rows_);
        rows_ += findingRowsOf(folder);
        if (folder.check)
            counts_ += folder.check->counts;
        if (!folder.error.empty())
            ++failed_;
    }
    folderRows_ = rows_;
    // The rows the figures of the period cannot be paid from, however
    // sound the files are.
    if (reading->sheet) {
        rowsToCorrect_ = rec::periodFindings(*reading, period_).rowsToCorrect;
        if (rowsToCorrect_ > 0)
            ++rows_;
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
    if (at(row) >= folderRows_)
        return true;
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
    std::array<QString, ColumnCount> texts;
    if (at(row) >= folderRows_) {
        texts[Kind] = QStringLiteral("要修正の行");
        texts[Advice] = ::text(rec::rowsToCorrectAdvice);
        texts[What] = QStringLiteral("この期間の明細に %1 行").arg(rowsToCorrect_);
        return texts[at(column)];
    }
    const auto [folder, index] = place(row);
    texts[Folder] = QString::fromStdString(folder->directory.string());
    const std::size_t findings = folder->check ? folder->check->findings.size() : 0;
    const std::size_t corrections = folder->check ? folder->check->correctionFindings.size() : 0;
    if (index < findings) {
        const rec::Finding& finding = folder->check->findings[index];
        if (finding.kind != rec::FindingKind::MoreDifferences)
            texts[File] = ::text(stampora::recordFileNames[finding.copy]);
        texts[Line] = finding.line > 0 ? QString::number(finding.line) : QString();
        texts[Kind] = ::text(rec::plainKindText(finding.kind));
        texts[Advice] = ::text(rec::adviceText(finding, rec::placeOf(finding, period_)));
        texts[What] = ::text(rec::plainFaultText(finding));
        texts[Shown] = ::text(finding.shown);
    } else if (index < findings + corrections) {
        const rec::CorrectionFinding& finding = folder->check->correctionFindings[index - findings];
        texts[File] = ::text(rec::correctionsFileName);
        texts[Line] = QString::number(finding.line);
        texts[Kind] = QStringLiteral("打刻修正");
        texts[Advice] = ::text(rec::correctionFindingAdvice);
        texts[What] = ::text(rec::findingText(finding));
        texts[Shown] = ::text(finding.shown);
    } else if (!folder->error.empty()) {
        texts[Kind] = QStringLiteral("読めません");
        texts[Advice] = ::text(rec::readErrorAdvice);
        texts[What] = ::text(folder->error);
    } else {
        texts[Kind] = QStringLiteral("結果");
        texts[What] = ::text(rec::plainVerdictText(folder->check->counts));
    }
    return texts[at(column)];
}

std::span<const std::string_view> FindingRows::headers() const
{
    static constexpr std::array<std::string_view, ColumnCount> names{
        "フォルダ", "ファイル", "行", "種類", "対処", "内容", "行の中身"};
    return names;
}

