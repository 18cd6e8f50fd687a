#include "main_window.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt's messages while it connects to the window system. Held back so that a
// failure to connect shows as one line instead of Qt's several and an abort.
QtMessageHandler qtHandler = nullptr;
QList<std::pair<QtMsgType, QString>> heldBack;

void startupMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldBack.append({type, message});
        return;
    }
    QString cause;
    for (const auto& held : std::as_const(heldBack)) {
        if (held.second.contains(QLatin1String("connect to display"))) {
            cause = QStringLiteral(" (%1)").arg(held.second);
            break;
        }
    }
    const QByteArray line =
        QStringLiteral("stampora: cannot open a display to show the window on%1\n")
            .arg(cause)
            .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Qt is half-built here: leave without running its destructors.
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs("stampora: no display to show the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }

    qtHandler = qInstallMessageHandler(startupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    if (qtHandler != nullptr) {
        for (const auto& [type, message] : std::as_const(heldBack))
            qtHandler(type, QMessageLogContext(), message);
    }
    heldBack.clear();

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
