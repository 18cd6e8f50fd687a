#pragma once

// Watches the record folders read last and their record and corrections
// files, and says when any is written, made or removed. Which of them exist
// is looked up off the window's thread, and the watches are added a few
// hundred at a time: Qt's watcher checks each new path against all it holds,
// so thousands at once would hold the window for seconds.
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <vector>

class QFileSystemWatcher;

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    static constexpr qsizetype pathsAtOnce = 256;

    // Replaces what was watched.
    void watch(const std::vector<std::filesystem::path>& folders);

signals:
    void changed();

private:
    void found();
    void addSome();

    QFileSystemWatcher* files_ = nullptr; // made anew for each list: removing thousands costs as adding

    QFutureWatcher<QStringList> finder_;
    QStringList toAdd_;
    QTimer adding_;
};
