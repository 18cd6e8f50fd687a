#include "app/window_start.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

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
struct HeldMessage {
    QtMsgType type = QtDebugMsg;
    QByteArray category;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
QList<HeldMessage> heldBack;
const char* programName = "";

// Qt tries the window systems it may use one after the other (Wayland first
// when WAYLAND_DISPLAY is set, then X11) and says for each why it failed;
// the last word, that no platform plugin could be initialised, hides those
// reasons. They are put back in words, one for each window system tried.
QStringList failureCauses()
{
    static const QRegularExpression missingPlugin(
        QStringLiteral(R"re(Could not find the Qt platform plugin "([^"]*)")re"));
    static const QRegularExpression noWayland(
        QStringLiteral(R"re(Failed to create wl_display \((.*)\))re"));
    static const QRegularExpression noX(QStringLiteral("could not connect to display ?(.*)$"));

    QStringList causes;
    for (const auto& held : std::as_const(heldBack)) {
        if (const auto found = missingPlugin.match(held.text); found.hasMatch()) {
            const QString plugin = found.captured(1);
            causes << (plugin == QLatin1String("wayland")
                           ? QStringLiteral("Qt's Wayland plugin is not installed "
                                            "(install the package qt6-wayland)")
                           : QStringLiteral("Qt has no platform plugin \"%1\"").arg(plugin));
        } else if (const auto failed = noWayland.match(held.text); failed.hasMatch()) {
            const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
            // A display's socket is looked for in XDG_RUNTIME_DIR unless its
            // name is a path; outside a login session that is often unset.
            const bool noRuntimeDir = !name.startsWith(u'/') && !isSet("XDG_RUNTIME_DIR");
            causes << QStringLiteral("cannot connect to the Wayland display %1 (%2)")
                          .arg(name, noRuntimeDir ? QStringLiteral("XDG_RUNTIME_DIR is not set")
                                                  : failed.captured(1));
        } else if (const auto refused = noX.match(held.text); refused.hasMatch()) {
            const QString name = refused.captured(1).trimmed();
            causes << (name.isEmpty()
                           ? QStringLiteral("no X display (DISPLAY is not set)")
                           : QStringLiteral("cannot connect to the X display %1").arg(name));
        }
    }
    if (causes.isEmpty()) {
        // A failure not foreseen here: Qt's own first word on it.
        for (const auto& held : std::as_const(heldBack)) {
            if (held.category.startsWith("qt.qpa")) {
                causes << held.text;
                break;
            }
        }
    }
    return causes;
}

void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldBack.append({type, QByteArray(context.category), message});
        return;
    }
    QStringList causes = failureCauses();
    if (causes.isEmpty())
        causes << message.section(u'\n', 0, 0);
    const QByteArray line =
        QStringLiteral("%1: cannot open a display to show the window on: %2\n")
            .arg(QString::fromLocal8Bit(programName), causes.join(QLatin1String("; ")))
            .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Qt is half-built here: leave without running its destructors.
    std::_Exit(1);
}

} // namespace

namespace stampora {

bool displayNamed(const char* program)
{
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    std::fprintf(stderr,
                 "%s: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                 program);
    return false;
}

void holdStartupMessages(const char* program)
{
    programName = program;
    qtHandler = qInstallMessageHandler(startupMessage);
}

void releaseStartupMessages()
{
    qInstallMessageHandler(qtHandler);
    if (qtHandler != nullptr) {
        for (const auto& held : std::as_const(heldBack)) {
            QMessageLogContext context;
            context.category = held.category.constData();
            qtHandler(held.type, context, held.text);
        }
    }
    heldBack.clear();
}

} // namespace stampora
