#pragma once

// The window's tables of the timesheet as row sources for TextModel: every
// column, its title, its cells' texts and its alignment, comes from the
// records library's column tables (records/sheets/columns/); these only say
// which rows there are.
#include "records/sheets/attendance_book.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/sheet_tables.h"
#include "records_ui/reading.h"
#include "records_ui/text_model.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stampora::records_ui {

// 明細: one row per shift or lone stamp, the CSV's texts.
class DetailRows : public RowSource {
public:
    explicit DetailRows(stampora::records::Columns<stampora::records::DetailLine> columns =
                            stampora::records::detailColumns());
    void show(Reading reading) { reading_ = std::move(reading); }
    // The timesheet's row shown as `row`, or nothing.
    const stampora::records::TimesheetRow* rowAt(int row) const;

    int rowCount() const override;
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int row) const override;
    bool faulty(int row) const override;
    bool rightAligned(int column) const override;
    QString kana(int row) const override;

private:
    stampora::records::Columns<stampora::records::DetailLine> columns_;
    std::vector<std::string_view> titles_;
    int flagColumn_ = 0;
    Reading reading_;
};

// The 注意 of a row as the window shows it: its words after a mark that
// repeats them for the eye, ✖ for a row that needs a correction, △ for one
// that only carries a notice.
QString markedFlagText(const stampora::records::TimesheetRow& row, const QString& words);

// 明細's rows that need a correction alone, when asked.
class FaultFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFaultsOnly(bool only);
    bool faultsOnly() const { return only_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool only_ = false;
};

// Shows only the rows of one employee number, matched whole as
// numberMatches (records/number_search.h) matches it, or of the employees
// whose 氏名 (column 1) or フリガナ holds the text, full-width letters and
// digits typed as their ASCII; all when empty.
class NumberFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNumber(const QString& number);
    const QString& number() const { return number_; }
    // The column that holds the number: the first unless told.
    void setNumberColumn(int column) { column_ = column; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString number_;
    std::string key_;   // numberKey of number_
    QString folded_;    // foldWidth of number_
    int column_ = 0;
};

// 集計: one row per number and month, with its 36協定 figures; the 上限
// cell marked, by a sign and a colour, where a line is crossed, and in the
// pay month running today where one is near.
class TotalRows : public RowSource {
public:
    explicit TotalRows(stampora::records::Columns<stampora::records::TotalLine> columns =
                           stampora::records::totalColumns());
    void show(Reading reading);
    // The employee number of a row.
    QString numberAt(int row) const;
    // The people with a month shown past a 36協定 line.
    int crossingPeople() const { return crossingPeople_; }

    int rowCount() const override;
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int row) const override;
    bool faulty(int row) const override;
    bool rightAligned(int column) const override;
    std::optional<QColor> cellTint(int row, int column) const override;
    QString kana(int row) const override;

private:
    bool near(int row) const;

    stampora::records::Columns<stampora::records::TotalLine> columns_;
    std::vector<std::string_view> titles_;
    int limitColumn_ = 0; // 上限

    Reading reading_;
    int crossingPeople_ = 0;
    std::int64_t runningMonth_ = 0;
};

// The employees on the sheets (Timesheet::people), in order, each shown as
// `number 氏名`.
class EmployeeRows : public RowSource {
public:
    void show(Reading reading);
    std::optional<std::uint32_t> numberAt(int row) const;
    // The row of an employee number, or -1.
    int rowOf(const QString& number) const;

    int rowCount() const override { return static_cast<int>(numbers_.size()); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int) const override { return false; }
    bool rightAligned(int) const override { return false; }

private:
    Reading reading_;
    std::vector<std::uint32_t> numbers_;
};

// 出勤簿: every day of the period for one employee, each with its rows.
class BookRows : public RowSource {
public:
    explicit BookRows(stampora::records::Columns<stampora::records::BookLine> columns =
                          stampora::records::bookDayColumns());
    // No employee, or one that has no rows: no lines.
    void show(Reading reading, std::optional<std::uint32_t> number);
    std::optional<std::uint32_t> number() const { return number_; }
    // The day (and its row, if any) shown as `row`, or nothing.
    const stampora::records::BookLine* lineAt(int row) const;

    int rowCount() const override { return static_cast<int>(lines_.size()); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int row) const override;
    bool faulty(int row) const override;
    bool rightAligned(int column) const override;

private:
    stampora::records::Columns<stampora::records::BookLine> columns_;
    std::vector<std::string_view> titles_;
    int flagColumn_ = 0;
    Reading reading_;
    std::optional<std::uint32_t> number_;
    std::vector<stampora::records::BookLine> lines_;
};

// The 合計 under an employee's 出勤簿, as the printed page has it: one row
// per month, 集計's columns that stand under a column of the days.
class BookTotalRows : public RowSource {
public:
    explicit BookTotalRows(const stampora::records::SheetTables& tables = {});
    void show(const Reading& reading, std::optional<std::uint32_t> number);

    int rowCount() const override { return static_cast<int>(texts_.size()); }
    std::span<const std::string_view> headers() const override;
    QString text(int row, int column) const override;
    bool flagged(int row) const override;
    bool faulty(int row) const override;
    bool rightAligned(int column) const override;

private:
    stampora::records::SheetTables tables_;
    std::vector<std::string_view> titles_;
    std::vector<bool> right_;
    std::vector<stampora::records::BookTotal> texts_;
};

} // namespace stampora::records_ui
