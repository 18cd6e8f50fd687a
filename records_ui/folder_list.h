#pragma once

// The record folders the window reads, as the left column lists them: each
// path as given, marked when the folder is no longer where it was (renamed
// or deleted while shown). A model, so that thousands of folders cost the
// view only the rows it shows.
#include <QAbstractListModel>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace stampora::records_ui {

class FolderList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<std::filesystem::path>& paths() const { return paths_; }
    QStringList texts() const;
    void setPaths(std::vector<std::filesystem::path> paths);
    // One flag a folder, in the order of paths(); marks cleared when empty.
    void setMissing(std::vector<bool> missing);
    bool missing(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    std::vector<std::filesystem::path> paths_;
    std::vector<bool> missing_;
};

} // namespace stampora::records_ui
