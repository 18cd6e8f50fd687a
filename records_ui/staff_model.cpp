/*
 * Presents an optional staff list as a flat, editable Qt table: rows are employees, columns are
 * the list's header titles. show swaps in a whole list under a model reset, while addEmployee,
 * ensureColumn and setData change the held list in place and mark it edited. show and setEdited
 * emit editedChanged only when the flag flips, and markSaved clears it with no signal.
 */
#include "records_ui/staff_model.h"

#include "records_pages/qt_text.h"
#include "records_ui/window_threads.h"

#include <QThreadPool>

#include <memory>
#include <utility>

namespace stampora::records_ui {

namespace rec = stampora::records;

void StaffModel::show(std::optional<rec::StaffList> list, bool edited)
{
    beginResetModel();
    // The old list moves into a shared_ptr so a worker lambda can own it; with 10000 rows or
    // fewer, it is freed here when the last copy of old goes out of scope.
    auto old = std::make_shared<std::optional<rec::StaffList>>(std::exchange(list_, std::move(list)));
    endResetModel();
    // A list of a million rows takes a while to free, off the window's thread.
    if (*old && (*old)->size() > 10000)
        windowThreads()->start([old] { old->reset(); });
    // Emits only on a real flip, so showing an unedited list over an unedited one stays quiet.
    if (edited_ != edited) {
        edited_ = edited;
        emit editedChanged(edited);
    }
}

int StaffModel::addEmployee()
{
    // With no list shown, nothing is inserted and -1 is returned; StaffPage::addEmployee checks
    // for it.
    if (!list_)
        return -1;
    // The new row goes at the end, so with 5 rows the new one is row 5.
    const int row = static_cast<int>(list_->size());
    beginInsertRows({}, row, row);
    list_->addEmployee(std::vector<std::string>{});
    endInsertRows();
    setEdited();
    return row;
}

int StaffModel::ensureColumn(std::string_view title)
{
    if (!list_)
        return -1;
    // An existing column is returned without a reset or the edited flag, so a second call changes
    // nothing.
    if (const std::optional<std::size_t> at = list_->columnOf(title))
        return static_cast<int>(*at);
    // A new column changes columnCount for every row, so views are reset and ask again.
    beginResetModel();
    const std::size_t at = list_->ensureColumn(title);
    endResetModel();
    setEdited();
    return static_cast<int>(at);
}

int StaffModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->size());
}

int StaffModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->columns().size());
}

QVariant StaffModel::data(const QModelIndex& index, int role) const
{
    // Only display and edit roles answer; colours, alignment and tooltips fall back to the view's
    // defaults.
    if (!index.isValid() || !list_ || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::vector<std::string>& fields =
        list_->employees()[static_cast<std::size_t>(index.row())].fields();
    const auto column = static_cast<std::size_t>(index.column());
    // A row shorter than the header shows its missing cells empty; with 2 fields under 3 titles,
    // column 2 is "".
    return column < fields.size() ? text(fields[column]) : QString();
}

bool StaffModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !list_ || role != Qt::EditRole)
        return false;
    const std::string now = value.toString().toStdString();
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    const std::vector<std::string>& fields = list_->employees()[row].fields();
    // Committing the text already there returns true with no dataChanged and no edited flag, so
    // opening and closing an editor leaves the list unedited.
    if (column < fields.size() && fields[column] == now)
        return true;
    list_->setField(row, column, now);
    emit dataChanged(index, index);
    setEdited();
    return true;
}

Qt::ItemFlags StaffModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is editable; header titles are not edited here.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant StaffModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !list_)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const std::vector<std::string>& columns = list_->columns();
    if (section < 0 || static_cast<std::size_t>(section) >= columns.size())
        return {};
    return text(columns[static_cast<std::size_t>(section)]);
}

void StaffModel::setEdited()
{
    // Only the first edit since the last show or markSaved emits editedChanged.
    if (edited_)
        return;
    edited_ = true;
    emit editedChanged(true);
}

} // namespace stampora::records_ui
