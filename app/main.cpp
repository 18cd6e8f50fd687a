/*
 * Opens the main window: it stops early when no display is named, builds QApplication with Qt's
 * startup messages held back, sets the name and icon, and shows a MainWindow over a RecordJournal
 * in the current folder.
 */
#include "ui/main_window.h"
#include "app/window_start.h"

#include <QApplication>
#include <QIcon>

using namespace stampora::ui;

int main(int argc, char* argv[])
{
    if (!stampora::displayNamed("stampora"))
        return 1;

    // Messages are held only while QApplication is built, so a failure to connect ends with one
    // line and status 1.
    stampora::holdStartupMessages("stampora");
    QApplication app(argc, argv);
    stampora::releaseStartupMessages();

    QApplication::setApplicationName(QStringLiteral("stampora"));
    QApplication::setDesktopFileName(QStringLiteral("org.stampora.Stampora"));
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/stampora-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    const stampora::Clock clock;
    MainWindow window(clock, stampora::RecordJournal("."));
    window.show();
    return QApplication::exec();
}
