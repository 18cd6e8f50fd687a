#pragma once

// Saves the timesheet shown as a workbook, as CSV or as the 出勤簿 in a
// PDF, all in one way: ask for the path (a non-native dialog, so a path can
// be typed; it starts in the folder of the last save), refuse a name that
// does not end as the kind of file does, ask before writing an empty period
// or over a file another program has open, write off the window's thread, and
// say how it went, with a message box when it failed. One save at a time.
// Closing the window never waits for a save: the save goes on to its end
// without it, its file written whole or not at all, and the program waits
// for it only after its windows are gone (app/timesheet_main.cpp). A save
// cut off instead would lose a file the user asked for.
#include "records_ui/reading.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace stampora::records_ui {

class SheetSaver : public QObject {
    Q_OBJECT
public:
    // Asks for the path to save to; empty when the user cancels. May set
    // the filter chosen, which starts as the first of `filters`.
    using AskPath = std::function<QString(const QString& caption, const QString& suggested,
                                          const QStringList& filters, QString* chosenFilter)>;

    // Dialogs and messages are shown over `window`.
    explicit SheetSaver(QWidget* window);
    ~SheetSaver() override;

    // In place of the dialog; tests answer with it.
    void setAskPath(AskPath ask) { askPath_ = std::move(ask); }
    bool busy() const { return !savingTo_.isEmpty(); }

    // Each names its file after `period` (SourcePanel::periodName). Nothing
    // happens while a save runs or when there is nothing to save.
    void saveExcel(const Reading& reading, const QString& period);
    void saveCsv(const Reading& reading, const QString& period);
    // The books of everyone, or of `only` that employee, its number then in
    // the suggested name.
    void savePdf(const Reading& reading, const QString& period,
                 std::optional<std::uint32_t> only = std::nullopt);

signals:
    void started(const QString& path);
    void saved(const QString& path);
    // After the message box is shown.
    void failed(const QString& message);

private:
    struct Format;
    // Writes `file`, throwing on failure; given the filter chosen.
    using Write = std::function<void(const std::string& file, const QString& filter)>;

    // Asks first when the period has no rows (`empty`, the period's text
    // then), and before replacing a file another program holds open.
    void save(const Format& format, const QString& period, const QString& empty, Write write);
    QString askPath(const QString& caption, const QString& suggested, const QStringList& filters,
                    QString* chosenFilter);
    void finished();

    QWidget* window_ = nullptr;
    AskPath askPath_;
    QFutureWatcher<QString> watcher_;
    QString savingTo_;
};

} // namespace stampora::records_ui
