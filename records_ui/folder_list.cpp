/*
 * Lists the followed folder paths as a flat model, each with a flag for whether it can no longer
 * be found. setPaths resets the model and clears the flags. setMissing takes flags only for the
 * current paths and repaints every row when they change, while removeRows keeps paths and flags in
 * step. data() shows a missing folder with a leading mark, a longer tooltip and a red foreground.
 */
#include "records_ui/folder_list.h"

#include <QColor>

namespace stampora::records_ui {

namespace {

const QColor missingColour(192, 0, 0);

QString shown(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace

QStringList FolderList::texts() const
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(paths_.size()));
    for (const std::filesystem::path& path : paths_)
        list << shown(path);
    return list;
}

void FolderList::setPaths(std::vector<std::filesystem::path> paths)
{
    beginResetModel();
    paths_ = std::move(paths);
    missing_.clear();
    endResetModel();
}

void FolderList::setMissing(std::vector<bool> missing)
{
    if (missing.size() != paths_.size())
        missing.clear(); // about another list: the next look marks this one
    // Unchanged flags emit nothing, so repeated looks that find nothing new cost the view no
    // repaint.
    if (missing == missing_)
        return;
    missing_ = std::move(missing);
    if (!paths_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

bool FolderList::missing(int row) const
{
    // Rows past the flags, for example all rows after setPaths, read as present.
    return static_cast<std::size_t>(row) < missing_.size() && missing_[static_cast<std::size_t>(row)];
}

int FolderList::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant FolderList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString path = shown(paths_[static_cast<std::size_t>(index.row())]);
    const bool gone = missing(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The words say it, ahead of a long path cut short; the colour
        // only repeats it.
        return gone ? QStringLiteral("▲ 見つかりません: %1").arg(path) : path;
    case Qt::ToolTipRole:
        return gone ? QStringLiteral("%1\n見つかりません。名前を変えたか、消されたフォルダです。"
                                     "元に戻すか、一覧から外してください")
                          .arg(path)
                    : path;
    case Qt::ForegroundRole:
        return gone ? QVariant(missingColour) : QVariant();
    default:
        return {};
    }
}

bool FolderList::removeRows(int row, int count, const QModelIndex& parent)
{
    // Example: on 4 rows, row 2 with count 3 reaches row 5 and is refused.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    paths_.erase(paths_.begin() + row, paths_.begin() + row + count);
    // missing_ is either empty or as long as paths_, so erasing the same range keeps each flag
    // beside its path.
    if (!missing_.empty())
        missing_.erase(missing_.begin() + row, missing_.begin() + row + count);
    endRemoveRows();
    return true;
}

} // namespace stampora::records_ui
