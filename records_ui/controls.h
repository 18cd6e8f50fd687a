#pragma once

// How the records window's parts make their controls, so that each button,
// table and message looks and behaves alike wherever it is.
#include <QString>

class QAbstractButton;
class QAbstractItemModel;
class QAction;
class QFont;
class QKeySequence;
class QPushButton;
class QTableView;
class QWidget;

namespace stampora::records_ui {

// A caption with its shortcut, as the tooltip shows it.
QString withShortcut(const QString& what, const QKeySequence& keys);

// An action whose shortcut works anywhere in `owner`'s window, added to
// `owner` and named with its keys on `button`'s tooltip.
QAction* addWindowShortcut(QWidget* owner, const QString& name, const QKeySequence& keys,
                           QAbstractButton* button);

// A push button that Enter in another control does not press.
QPushButton* makeButton(const QString& caption, QWidget* parent);

// A table named `name` (object and accessible name), rows chosen whole,
// rows of a fixed height.
QTableView* makeTable(const QString& name, QAbstractItemModel* model, QWidget* parent);

// Column widths from the header and a sample of rows spread over the
// model: a table of a million rows is never measured row by row.
void fitColumns(QTableView* view);

// A warning over `window`; it does not block the rest of the program.
void showFailure(QWidget* window, const QString& title, const QString& message);

// The font of a line that leads a part of the window: bold and a little larger.
QFont strongFont(QFont font);

} // namespace stampora::records_ui
