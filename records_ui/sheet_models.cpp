/*
 * Qt table models over a shared Reading: DetailModel, TotalModel and BookModel index the sheet's
 * rows, totals or one employee's book lines, EmployeeModel lists the numbers that have rows, and
 * FindingModel flattens every folder's check into one list. Each show() swaps the data between
 * beginResetModel and endResetModel, so views drop everything and query again. Texts come from the
 * records library cell by cell; the tint and FlaggedRole both follow the row's flags, and
 * NumberFilter narrows a table by its column 0.
 */
#include "records_ui/sheet_models.h"

#include "core/record_journal.h"
#include "records/sheets.h"

#include <QBrush>
#include <QColor>

namespace rec = stampora::records;

namespace {

// fromStdString takes the library's strings as UTF-8; the string_view form passes its length
// because a view need not end in a null.
QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Flagged rows are marked in words (注意); the tint only helps the eye.
const QColor flaggedTint(255, 243, 205);
// Pale red for FindingModel rows that are problems, kept apart from the flagged rows' yellow.
const QColor problemTint(253, 226, 226);

// Shared headerData: the vertical header numbers rows from 1 (section 0 shows 1), and a horizontal
// section outside the N titles, or any role but display, gets an empty QVariant.
template <std::size_t N>
QVariant header(const std::array<std::string_view, N>& headers, int section,
                Qt::Orientation orientation, int role)
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || static_cast<std::size_t>(section) >= N)
        return {};
    return text(headers[static_cast<std::size_t>(section)]);
}

// Any non-zero flags value marks the row, whatever bits are set.
bool flagged(const rec::TimesheetRow& row) { return row.flags != 0; }

// Durations and counts read best aligned on the right, as in a ledger.
bool rightAligned(int column, int firstFigure, int lastFigure)
{
    // Inclusive at both ends: with 4 and 9, columns 4 through 9 are right-aligned, and 0 to 3 and
    // 10 onward are left-aligned.
    return column >= firstFigure && column <= lastFigure;
}

} // namespace

// The reset tells views that every index they kept is gone.
void DetailModel::show(Reading reading)
{
    beginResetModel();
    reading_ = std::move(reading);
    endResetModel();
}

int DetailModel::rowCount(const QModelIndex& parent) const
{
    // A reading without a sheet shows as an empty table, and so does any child index, since the
    // model is flat.
    if (parent.isValid() || !reading_ || !reading_->sheet)
        return 0;
    return static_cast<int>(reading_->sheet->rows.size());
}

int DetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rec::detailHeaders.size());
}

QVariant DetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !reading_ || !reading_->sheet)
        return {};
    const rec::Timesheet& sheet = *reading_->sheet;
    // Views only ask for indexes below rowCount, so nothing is checked here beyond validity.
    const rec::TimesheetRow& row = sheet.rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // detailTexts builds the text of every column of the row and one is picked by column, so
        // its count has to match detailHeaders.
        return text(rec::detailTexts(row, sheet.numbers)[static_cast<std::size_t>(index.column())]);
    case Qt::BackgroundRole:
        return flagged(row) ? QVariant(QBrush(flaggedTint)) : QVariant();
    case Qt::TextAlignmentRole:
        // Columns 4 to 9 of the detail table hold its figures; BookModel uses the same range.
        return rightAligned(index.column(), 4, 9) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case FlaggedRole:
        return flagged(row);
    default:
        return {};
    }
}

QVariant DetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(rec::detailHeaders, section, orientation, role);
}

void NumberFilter::setNumber(const QString& number)
{
    // Setting the same number again skips the refilter, which walks every source row.
    if (number == number_)
        return;
    number_ = number;
    invalidateRowsFilter();
}

bool NumberFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (number_.isEmpty())
        return true;
    // Compares the whole display text of column 0, so typing 12 does not match 123.
    return sourceModel()->index(sourceRow, 0, sourceParent).data().toString() == number_;
}

void TotalModel::show(Reading reading)
{
    beginResetModel();
    reading_ = std::move(reading);
    endResetModel();
}

// Checked against rowCount, so a stale row or an empty reading answers an empty string.
QString TotalModel::numberAt(int row) const
{
    if (!reading_ || !reading_->sheet || row < 0 || row >= rowCount())
        return {};
    const rec::Timesheet& sheet = *reading_->sheet;
    return text(sheet.numbers.text(sheet.totals[static_cast<std::size_t>(row)].number));
}

int TotalModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !reading_ || !reading_->sheet)
        return 0;
    return static_cast<int>(reading_->sheet->totals.size());
}

int TotalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rec::totalHeaders.size());
}

QVariant TotalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !reading_ || !reading_->sheet)
        return {};
    const rec::Timesheet& sheet = *reading_->sheet;
    const rec::MonthTotal& total = sheet.totals[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(rec::totalTexts(total, sheet.numbers)[static_cast<std::size_t>(index.column())]);
    case Qt::BackgroundRole:
        // A month is tinted when flaggedRows counts at least one flagged row in it.
        return total.flaggedRows > 0 ? QVariant(QBrush(flaggedTint)) : QVariant();
    case Qt::TextAlignmentRole:
        return rightAligned(index.column(), 2, 8) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case FlaggedRole:
        return total.flaggedRows > 0;
    default:
        return {};
    }
}

QVariant TotalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(rec::totalHeaders, section, orientation, role);
}

// numbers_ is rebuilt with each reading, so numberAt, rowOf and data never see the numbers of an
// earlier sheet.
void EmployeeModel::show(Reading reading)
{
    beginResetModel();
    reading_ = std::move(reading);
    numbers_.clear();
    if (reading_ && reading_->sheet)
        numbers_ = rec::numbersWithRows(reading_->sheet->rows);
    endResetModel();
}

std::optional<std::uint32_t> EmployeeModel::numberAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= numbers_.size())
        return std::nullopt;
    return numbers_[static_cast<std::size_t>(row)];
}

// Linear search by the shown text of each number; -1 when the number has no rows in this reading.
int EmployeeModel::rowOf(const QString& number) const
{
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        if (text(reading_->sheet->numbers.text(numbers_[i])) == number)
            return static_cast<int>(i);
    return -1;
}

int EmployeeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(numbers_.size());
}

int EmployeeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant EmployeeModel::data(const QModelIndex& index, int role) const
{
    // No sheet check is needed here: numbers_ is only non-empty when the reading has a sheet.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(reading_->sheet->numbers.text(numbers_[static_cast<std::size_t>(index.row())]));
}

QVariant EmployeeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section != 0)
        return {};
    return QStringLiteral("社員番号");
}

// lines_ are built only for a sheet that has days and a chosen number; otherwise the book is
// empty.
void BookModel::show(Reading reading, std::optional<std::uint32_t> number)
{
    beginResetModel();
    reading_ = std::move(reading);
    number_ = number;
    lines_.clear();
    if (reading_ && reading_->sheet && reading_->sheet->days && number_)
        lines_ = rec::attendanceBook(reading_->sheet->rows, *number_, *reading_->sheet->days);
    endResetModel();
}

int BookModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int BookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rec::bookHeaders.size());
}

QVariant BookModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const rec::BookLine& line = lines_[static_cast<std::size_t>(index.row())];
    // Lines for days without a row carry a null row and are never flagged.
    const bool isFlagged = line.row != nullptr && flagged(*line.row);
    switch (role) {
    case Qt::DisplayRole:
        return text(rec::bookTexts(line)[static_cast<std::size_t>(index.column())]);
    case Qt::BackgroundRole:
        return isFlagged ? QVariant(QBrush(flaggedTint)) : QVariant();
    case Qt::TextAlignmentRole:
        return rightAligned(index.column(), 4, 9) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case FlaggedRole:
        return isFlagged;
    default:
        return {};
    }
}

QVariant BookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(rec::bookHeaders, section, orientation, role);
}

// Per folder in order: its findings, then one closing row that gives either why the folder could
// not be read or its verdict. A folder with neither an error nor a check adds no rows. counts_
// sums every checked folder, failed ones included.
void FindingModel::show(Reading reading)
{
    beginResetModel();
    rows_.clear();
    counts_ = {};
    failed_ = 0;
    if (reading) {
        for (const rec::FolderReading& folder : reading->folders) {
            const QString directory = QString::fromStdString(folder.directory.string());
            if (folder.check) {
                for (const rec::Finding& finding : folder.check->findings) {
                    // Only CopyLines findings are left untinted; every other kind counts as a
                    // problem.
                    const bool problem = finding.kind != rec::FindingKind::CopyLines;
                    // A line number of 0 or less leaves the 行 cell blank.
                    rows_.push_back(
                        {{directory, text(stampora::recordFileNames[finding.copy]),
                          finding.line > 0 ? QString::number(finding.line) : QString(),
                          text(rec::findingKindText(finding.kind)), text(finding.what),
                          text(finding.shown)},
                         problem});
                }
                counts_ += folder.check->counts;
            }
            // An error wins over the verdict: a failed folder shows 読めません and is counted in
            // failed_, even when it was also checked.
            if (!folder.error.empty()) {
                ++failed_;
                rows_.push_back({{directory, QString(), QString(), QStringLiteral("読めません"),
                                  text(folder.error), QString()},
                                 true});
            } else if (folder.check) {
                // The verdict row is tinted only when the folder's counts are not sound.
                rows_.push_back({{directory, QString(), QString(), QStringLiteral("結果"),
                                  text(rec::verdictText(folder.check->counts)), QString()},
                                 !folder.check->counts.sound()});
            }
        }
    }
    endResetModel();
}

int FindingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FindingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell, so long paths and line contents can be read in full.
    case Qt::ToolTipRole:
        return row.texts[static_cast<std::size_t>(index.column())];
    case Qt::BackgroundRole:
        return row.problem ? QVariant(QBrush(problemTint)) : QVariant();
    case Qt::TextAlignmentRole:
        // Only the 行 column holds numbers, so only it is right-aligned.
        return index.column() == Line ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case FlaggedRole:
        return row.problem;
    default:
        return {};
    }
}

QVariant FindingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Built once; its size is tied to ColumnCount, so adding a column means adding a title.
    static const std::array<std::string_view, ColumnCount> headers{
        "フォルダ", "ファイル", "行", "種類", "内容", "行の中身"};
    return header(headers, section, orientation, role);
}
