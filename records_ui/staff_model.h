#pragma once

// The 社員名簿 as an editable table: its columns are the list's header in its
// order, each cell a field as the file holds it. Edits go into a copy of the
// list, written back whole only when the clerk saves (StaffPage).
#include "records/staff/staff_list.h"

#include <QAbstractTableModel>

#include <optional>

namespace stampora::records_ui {

class StaffModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows `list` (nothing when none), as edited (not yet in its file) or not.
    void show(std::optional<stampora::records::StaffList> list, bool edited = false);
    const std::optional<stampora::records::StaffList>& list() const { return list_; }
    bool edited() const { return edited_; }
    void markSaved() { edited_ = false; }

    // A new row with every field empty; its index.
    int addEmployee();
    // The column titled `title`, added when the list has none; its index.
    int ensureColumn(std::string_view title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void editedChanged(bool edited);

private:
    void setEdited();

    std::optional<stampora::records::StaffList> list_;
    bool edited_ = false;
};

} // namespace stampora::records_ui
