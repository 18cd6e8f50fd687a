/*
 * Small factories and helpers that give the records window's buttons, tables, shortcuts and
 * warnings one look and behaviour. Tables made by makeTable get fixed row heights, and fitColumns
 * then sizes their columns from a sample of rows rather than from every row.
 */
#include "records_ui/controls.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdint>

namespace stampora::records_ui {

QString withShortcut(const QString& what, const QKeySequence& keys)
{
    // For example, 保存 with Ctrl+S becomes 保存（Ctrl+S）. The key text follows the platform's native
    // form.
    return QStringLiteral("%1（%2）").arg(what, keys.toString(QKeySequence::NativeText));
}

QAction* addWindowShortcut(QWidget* owner, const QString& name, const QKeySequence& keys,
                           QAbstractButton* button)
{
    // Parented to `owner`, which deletes it along with itself. The caller connects triggered to
    // whatever the key should do.
    auto* action = new QAction(name, owner);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(action);
    button->setToolTip(withShortcut(name, keys));
    return action;
}

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // Without auto-default, Enter in a dialog presses its default button, even after this button
    // has had focus.
    button->setAutoDefault(false);
    return button;
}

QTableView* makeTable(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    // Fixed row heights: the view never asks every row of a long table.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return view;
}

void fitColumns(QTableView* view)
{
    QAbstractItemModel* model = view->model();
    const QFontMetrics cell(view->font());
    const QFontMetrics head(view->horizontalHeader()->font());
    const int rows = model->rowCount();
    const int samples = std::min(rows, 200);
    const int last = model->columnCount() - 1;
    for (int c = 0; c <= last; ++c) {
        // The header text plus 24 pixels is the starting width, and each sampled cell may widen it
        // by its text plus 16.
        int width = head.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int i = 0; i < samples; ++i) {
            // For 1000 rows and 200 samples, sample i reads row i*1000/200, so rows 0, 5, 10 … 995
            // are read. The 64-bit product keeps i*rows from overflowing for tables of millions of
            // rows. With 200 rows or fewer, every row is read.
            const int r = samples < rows ? static_cast<int>(std::int64_t{i} * rows / samples) : i;
            width = std::max(width, cell.horizontalAdvance(model->index(r, c).data().toString()) + 16);
        }
        // Each column is capped at 480 pixels, so one long text cannot make its column wider than
        // that.
        view->horizontalHeader()->resizeSection(c, std::min(width, 480));
    }
}

void showFailure(QWidget* window, const QString& title, const QString& message)
{
    // Not modal for the whole program: the window stays usable behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, window);
    // Deleted on close, since nothing else holds the box once open() returns without waiting.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

QFont strongFont(QFont font)
{
    font.setBold(true);
    // The size becomes 1.15 times the given point size, so a 10-point font becomes 11.5.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    return font;
}

} // namespace stampora::records_ui
