#pragma once

// Table models over what the records library read and built: every text
// comes from the library (detailTexts, totalTexts, bookTexts, the check's
// findings); the models only hand it to the views.
#include "records/folder_reading.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

using Reading = std::shared_ptr<const stampora::records::TimesheetReading>;

// Roles beside the texts.
enum SheetRole {
    FlaggedRole = Qt::UserRole + 1, // bool: the row has a 注意
};

// 明細: one row per shift or lone stamp, the CSV's texts.
class DetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void show(Reading reading);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Reading reading_;
};

// Shows only the rows of one employee number, matched whole; all when empty.
class NumberFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNumber(const QString& number);
    const QString& number() const { return number_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString number_;
};

// 集計: one row per number and month.
class TotalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void show(Reading reading);
    // The employee number of a row.
    QString numberAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Reading reading_;
};

// The employees that have rows in the period, in the timesheet's order.
class EmployeeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void show(Reading reading);
    std::optional<std::uint32_t> numberAt(int row) const;
    // The row of an employee number, or -1.
    int rowOf(const QString& number) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Reading reading_;
    std::vector<std::uint32_t> numbers_;
};

// 出勤簿: every day of the period for one employee, each with its rows.
class BookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // No employee, or one that has no rows: no lines.
    void show(Reading reading, std::optional<std::uint32_t> number);
    std::optional<std::uint32_t> number() const { return number_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Reading reading_;
    std::optional<std::uint32_t> number_;
    std::vector<stampora::records::BookLine> lines_;
};

// 確認: per folder, each copy's lines or its absence, every bad line and
// every difference with file and line, the folder's verdict, or why it could
// not be read.
class FindingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Folder, File, Line, Kind, What, Shown, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void show(Reading reading);
    // All folders' counts together, and whether any folder failed.
    const stampora::records::FolderCheck& counts() const { return counts_; }
    int failedFolders() const { return failed_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        std::array<QString, ColumnCount> texts;
        bool problem = false;
    };
    std::vector<Row> rows_;
    stampora::records::FolderCheck counts_;
    int failed_ = 0;
};
