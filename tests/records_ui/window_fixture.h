#pragma once

// What the records window's tests in their own files share: the window on
// the sample month's folder, its controls found by name, and the modal box
// or dialog that the next action opens, answered as the clerk would.
#include "records_ui/timesheet_window.h"
#include "tests/support/sample_workplace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

using stampora::records_ui::StartOptions;
using stampora::records_ui::TimesheetWindow;

namespace stampora::testing {

// The clerk's own remembered folders and settings stay out of a test, and
// the test's out of theirs: once per test program, in initTestCase.
inline void keepSettingsApart()
{
    static TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
}

// A window on `folders` for `month`, shown once its first reading is in;
// no save dialog unless the test answers one.
inline std::unique_ptr<TimesheetWindow> openWindow(std::vector<std::filesystem::path> folders,
                                                   QDate month = QDate(2026, 11, 1))
{
    StartOptions options;
    options.folders = std::move(folders);
    options.month = month;
    auto window = std::make_unique<TimesheetWindow>(options);
    QSignalSpy shown(window.get(), &TimesheetWindow::shown);
    window->setAskPath([](const QString&, const QString&, const QStringList&, QString*) { return QString(); });
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the window did not become active");
    if (shown.isEmpty() && !shown.wait(20000))
        qWarning("the first reading was not shown");
    return window;
}

template <typename T>
T* windowPart(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Runs `act` on the modal widget of type T that comes up next (within
// 10 s); `act` must close it. Sets `came` when one came.
template <typename T>
void whenModal(std::function<void(T*)> act, bool* came = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(50);
    auto tries = std::make_shared<int>(200);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* found = qobject_cast<T*>(QApplication::activeModalWidget());
        if (found == nullptr && --*tries > 0)
            return;
        timer->stop();
        if (found != nullptr) {
            if (came != nullptr)
                *came = true;
            act(found);
        }
        timer->deleteLater();
    });
    timer->start();
}

// The button of `box` that reads `caption`.
inline QAbstractButton* buttonReading(QWidget* box, const QString& caption)
{
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace stampora::testing
