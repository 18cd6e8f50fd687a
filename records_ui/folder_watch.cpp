/*
 * Finds on the thread pool which folders and record files exist, then hands their paths to
 * QFileSystemWatchers in slices, one slice each time a zero-interval timer fires. watch() drops
 * the watchers and any paths not yet added, then starts a new look-up. found() takes the result,
 * and addSome() fills the last watcher up to pathsEach before making another. Every watcher's file
 * and folder signals go to changed().
 */
#include "records_ui/folder_watch.h"

#include "core/record_journal.h"
#include "records/front/folder_corrections.h"
#include "records_ui/window_threads.h"

#include <QFileSystemWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string_view>
#include <system_error>

namespace stampora::records_ui {

namespace {

// The folders that exist and the files of theirs that a clock or 修正 writes.
QStringList existingPaths(const std::vector<std::filesystem::path>& folders)
{
    // The record copies' file names plus the corrections file's name.
    std::vector<std::string_view> names(stampora::recordFileNames.begin(),
                                        stampora::recordFileNames.end());
    names.push_back(stampora::records::correctionsFileName);
    QStringList paths;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // The error_code overloads do not throw: a folder that is gone or cannot be looked at is
        // skipped with its files.
        if (!std::filesystem::is_directory(folder, error))
            continue;
        paths << QString::fromStdString(folder.string());
        for (const std::string_view name : names)
            if (std::filesystem::exists(folder / name, error))
                paths << QString::fromStdString((folder / name).string());
    }
    return paths;
}

} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    connect(&finder_, &QFutureWatcher<QStringList>::finished, this, &FolderWatch::found);
    // Interval 0: once started, the timer fires each time the event loop has nothing waiting.
    adding_.setInterval(0);
    connect(&adding_, &QTimer::timeout, this, &FolderWatch::addSome);
}

FolderWatch::~FolderWatch() { finder_.waitForFinished(); }


void FolderWatch::watch(std::shared_ptr<const std::vector<std::filesystem::path>> folders)
{
    adding_.stop();
    toAdd_.clear();
    // Deleting a watcher drops all of its paths at once.
    for (QFileSystemWatcher* watcher : watchers_)
        delete watcher;
    watchers_.clear();
    // A look-up under way for the list before goes on, unheard: the
    // watcher now follows this one.
    finder_.setFuture(QtConcurrent::run(windowThreads(), [folders = std::move(folders)] { return existingPaths(*folders); }));
}

void FolderWatch::found()
{
    toAdd_ = finder_.result();
    addSome();
}

void FolderWatch::addSome()
{
    QFileSystemWatcher* last = watchers_.empty() ? nullptr : watchers_.back();
    // How many paths the last watcher already holds.
    qsizetype held = last ? last->files().size() + last->directories().size() : 0;
    if (!toAdd_.isEmpty() && (last == nullptr || held >= pathsEach)) {
        last = new QFileSystemWatcher(this);
        held = 0;
        // A clock appends to the files; one that makes a missing copy
        // changes the folder.
        connect(last, &QFileSystemWatcher::fileChanged, this, &FolderWatch::changed);
        connect(last, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
        watchers_.push_back(last);
    }
    // Example: if the last watcher holds 1000, min(128, 24) takes 24; on the next turn a new
    // watcher takes 128.
    const QStringList some = toAdd_.mid(0, std::min(pathsAtOnce, pathsEach - held));
    toAdd_.remove(0, some.size());
    if (!some.isEmpty())
        last->addPaths(some);
    // The timer keeps firing until every path found has been added.
    if (toAdd_.isEmpty())
        adding_.stop();
    else if (!adding_.isActive())
        adding_.start();
}

} // namespace stampora::records_ui
