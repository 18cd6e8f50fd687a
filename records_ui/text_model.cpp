/*
 * Serves every table of the window from a RowSource held by reference, so the model keeps no rows
 * itself and only forwards each role to the source. Because the source's contents change outside
 * the model, change wraps each change in a model reset. For backgrounds, a cell's own tint comes
 * before the fault tint, which comes before the flagged tint.
 */
#include "records_ui/text_model.h"

#include "records_pages/qt_text.h"

#include <QBrush>

namespace stampora::records_ui {

// The default tint for flagged rows; a source may override it.
QColor RowSource::tint() const { return {255, 243, 205}; }

void TextModel::change(const std::function<void()>& change)
{
    // The reset must surround the change so views never read the source while it changes.
    beginResetModel();
    change();
    endResetModel();
}

int TextModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : source_.rowCount();
}

int TextModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(source_.headers().size());
}

QVariant TextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return source_.text(row, index.column());
    case Qt::ToolTipRole:
        // Tooltips repeat the cell's text only for sources that ask for it.
        return source_.tipsRepeatText() ? QVariant(source_.text(row, index.column())) : QVariant();
    case Qt::BackgroundRole:
        // A cell's own tint wins over its row's; a faulty row's tint wins over the flagged one.
        if (const std::optional<QColor> cell = source_.cellTint(row, index.column()))
            return QBrush(*cell);
        if (source_.faulty(row))
            return QBrush(RowSource::faultTint());
        return source_.flagged(row) ? QVariant(QBrush(source_.tint())) : QVariant();
    case Qt::TextAlignmentRole:
        return source_.rightAligned(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // The custom roles hand back raw values for filters and delegates, not texts.
    case FlaggedRole:
        return source_.flagged(row);
    case KanaRole:
        return source_.kana(row);
    case FaultRole:
        return source_.faulty(row);
    default:
        return {};
    }
}

QVariant TextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const std::span<const std::string_view> headers = source_.headers();
    if (section < 0 || static_cast<std::size_t>(section) >= headers.size())
        return {};
    return text(headers[static_cast<std::size_t>(section)]);
}

} // namespace stampora::records_ui
