/*
 * Wires a hidden 中止 button and an Esc window shortcut to SheetLoader::cancel through one action,
 * and shows and enables both only while the loader is busy. The loader's waiting notices and the
 * cancel message are written onto the status line.
 */
#include "records_ui/reading_stop.h"

#include "records_ui/controls.h"
#include "records_ui/sheet_loader.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace stampora::records_ui {

void addReadingStop(QMainWindow* window, SheetLoader& loader, QLabel* status)
{
    QPushButton* button = makeButton(QStringLiteral("中止"), window);
    button->setObjectName(QStringLiteral("stopReading"));
    button->setAccessibleName(QStringLiteral("読み込みを中止"));
    button->hide();
    window->statusBar()->addPermanentWidget(button);
    QAction* stop = addWindowShortcut(window, QStringLiteral("読み込みを中止"),
                                      QKeySequence(Qt::Key_Escape), button);
    // Esc is the window's only while it reads: otherwise it stays the
    // controls' own.
    stop->setEnabled(false);
    QObject::connect(button, &QPushButton::clicked, stop, &QAction::trigger);
    QObject::connect(stop, &QAction::triggered, &loader, [&loader, status] {
        // A trigger that comes after the reading has ended does nothing, so the status text is not
        // overwritten.
        if (!loader.busy())
            return;
        loader.cancel();
        status->setText(QStringLiteral("読み込みを中止しました。F5 で読み直します"));
    });
    QObject::connect(&loader, &SheetLoader::busyChanged, button, [button, stop](bool busy) {
        button->setVisible(busy);
        stop->setEnabled(busy);
    });
    // A long folder's name may not fit: the whole text on the tooltip.
    QObject::connect(&loader, &SheetLoader::waiting, status, [status](const QString& text) {
        status->setText(text);
        status->setToolTip(text);
    });
    // Clears the tooltip that a wait set once the reading stops, so an old file name does not
    // linger over later status texts.
    QObject::connect(&loader, &SheetLoader::busyChanged, status, [status](bool busy) {
        if (!busy)
            status->setToolTip({});
    });
}

} // namespace stampora::records_ui
