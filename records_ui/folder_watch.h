#pragma once

// Watches the record folders read last and their record and corrections
// files, and says when any is written, made or removed. Which of them exist
// is looked up off the window's thread. Qt's watcher checks each path added
// against every one it holds, so thousands in one watcher would hold the
// window for seconds: they go into watchers of a thousand paths each, a
// slice of them an event-loop turn.
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <vector>

class QFileSystemWatcher;

namespace stampora::records_ui {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    static constexpr qsizetype pathsEach = 1024;  // a watcher
    static constexpr qsizetype pathsAtOnce = 128; // an event-loop turn

    // Replaces what was watched. Shared with the reading of them: thousands
    // of paths are not copied on the window's thread.
    void watch(std::shared_ptr<const std::vector<std::filesystem::path>> folders);

signals:
    void changed();

private:
    void found();
    void addSome();

    std::vector<QFileSystemWatcher*> watchers_; // made anew for each list: removing costs as adding

    QFutureWatcher<QStringList> finder_;
    QStringList toAdd_;
    QTimer adding_;
};

} // namespace stampora::records_ui
