#pragma once

// Runs the records library's reading step off the window's thread. Only the
// newest request counts: a running one is told to stop at its next stage
// and its result, should it still come, is dropped. Watches the folders it
// read and says when a clock has written to them. A file its writer keeps
// locked is waited for only so long, and the wait is said; the reading can
// be called off, and ending the loader never waits for it.
#include "records_ui/folder_watch.h"
#include "records_ui/reading.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <vector>

namespace stampora::records_ui {

class SheetLoader : public QObject {
    Q_OBJECT
public:
    explicit SheetLoader(QObject* parent = nullptr);
    ~SheetLoader() override;

    // Starts reading; supersedes any request still running. Without
    // corrections: the clock's stamps alone.
    void request(std::vector<std::filesystem::path> folders, stampora::records::DateRange range,
                 stampora::records::FigureSettings settings, bool withCorrections = true,
                 std::shared_ptr<const stampora::records::StaffList> staff = nullptr);
    // Calls off the reading under way: its result never comes, and a wait
    // for a lock ends within a twentieth of a second.
    void cancel();
    bool busy() const { return busy_; }
    // Requests made so far; each result says which one it answers.
    int requests() const { return generation_; }

    // How long a burst of writes is let settle before changedOnDisk.
    static constexpr int settleMilliseconds = 400;

signals:
    // The newest request's result.
    void loaded(Reading reading);
    void progressed(int done, int steps, const QString& what);
    void busyChanged(bool busy);
    // The reading waits for a file its writer holds locked: which, and how
    // long at most.
    void waiting(const QString& what);
    // A record file or corrections file of a folder read last was
    // written, made or removed.
    void changedOnDisk();

private:
    void finished();

    QFutureWatcher<Reading> watcher_;
    FolderWatch files_;
    QTimer settle_;
    int generation_ = 0;
    bool busy_ = false;
};

} // namespace stampora::records_ui
