#include "records_ui/folder_watch.h"

#include "core/record_journal.h"
#include "records/folder_corrections.h"

#include <QFileSystemWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <string_view>
#include <system_error>

namespace {

// The folders that exist and the files of theirs that a clock or 修正 writes.
QStringList existingPaths(const std::vector<std::filesystem::path>& folders)
{
    std::vector<std::string_view> names(stampora::recordFileNames.begin(),
                                        stampora::recordFileNames.end());
    names.push_back(stampora::records::correctionsFileName);
    QStringList paths;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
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
    adding_.setInterval(0);
    connect(&adding_, &QTimer::timeout, this, &FolderWatch::addSome);
}

FolderWatch::~FolderWatch() { finder_.waitForFinished(); }


void FolderWatch::watch(const std::vector<std::filesystem::path>& folders)
{
    adding_.stop();
    toAdd_.clear();
    for (QFileSystemWatcher* watcher : watchers_)
        delete watcher;
    watchers_.clear();
    // A look-up under way for the list before goes on, unheard: the
    // watcher now follows this one.
    finder_.setFuture(QtConcurrent::run([folders] { return existingPaths(folders); }));
}

void FolderWatch::found()
{
    toAdd_ = finder_.result();
    addSome();
}

void FolderWatch::addSome()
{
    const QStringList some = toAdd_.mid(0, pathsEach);
    toAdd_.remove(0, some.size());
    if (!some.isEmpty()) {
        auto* watcher = new QFileSystemWatcher(some, this);
        // A clock appends to the files; one that makes a missing copy
        // changes the folder.
        connect(watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatch::changed);
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
        watchers_.push_back(watcher);
    }
    if (toAdd_.isEmpty())
        adding_.stop();
    else if (!adding_.isActive())
        adding_.start();
}
