/*
 * Looks up the followed folders' identities every lookMilliseconds on the window's thread pool,
 * one look at a time, and compares each result with the one before. follow() increases generation_
 * whenever it replaces the list. A look begun under an older generation is dropped when it ends
 * and a new one starts, so the results kept always belong to folders_. looked() turns an absent id
 * into a missing flag. It emits moved() only when a later look differs from an earlier one, never
 * on the first.
 */
#include "records_ui/folder_presence.h"
#include "records_ui/window_threads.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace stampora::records_ui {

namespace rec = stampora::records;

FolderPresence::FolderPresence(QObject* parent) : QObject(parent)
{
    timer_.setInterval(lookMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &FolderPresence::look);
    connect(&watcher_, &QFutureWatcher<Ids>::finished, this, &FolderPresence::looked);
}

// The watcher must outlive the look it watches, so destruction waits for a look under way.
FolderPresence::~FolderPresence() { watcher_.waitForFinished(); }

bool FolderPresence::follows(const std::vector<std::filesystem::path>& folders) const
{
    return std::equal(folders.begin(), folders.end(), folders_.begin(), folders_.end(),
                      [](const std::filesystem::path& a, const std::filesystem::path& b) {
                          return a.native() == b.native(); // path's own == walks their parts
                      });
}

void FolderPresence::follow(std::vector<std::filesystem::path> folders)
{
    // The same folders read again: what they were at the last look still
    // counts, so that a change just before this is not taken as the start.
    if (timer_.isActive() && follows(folders))
        return;
    // With ids_ cleared, the next look is taken as the first and cannot emit moved().
    folders_ = std::move(folders);
    ++generation_;
    ids_.clear();
    if (!missing_.empty()) {
        missing_.clear();
        emit missingChanged();
    }
    if (folders_.empty()) {
        timer_.stop();
        return;
    }
    timer_.start();
    look();
}

void FolderPresence::look()
{
    if (looking_ >= 0)
        return; // a slow disk: the look under way answers first
    looking_ = generation_;
    // The paths are captured by copy, because follow() may replace folders_ while the look runs.
    watcher_.setFuture(QtConcurrent::run(windowThreads(), [folders = folders_] {
        Ids ids;
        ids.reserve(folders.size());
        for (const std::filesystem::path& folder : folders)
            ids.push_back(rec::folderId(folder));
        return ids;
    }));
}

void FolderPresence::looked()
{
    // Example: while a look at generation 3 runs, follow() moves to 4; when it ends, its result is
    // dropped and a look at 4 begins.
    const bool current = looking_ == generation_;
    looking_ = -1;
    if (!current) {
        look();
        return;
    }
    Ids ids = watcher_.result();
    std::vector<bool> missing(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        missing[i] = !ids[i];
    const bool first = ids_.empty();
    // The first look only sets what later looks are compared with.
    const bool changed = !first && ids != ids_;
    ids_ = std::move(ids);
    if (missing != missing_) {
        missing_ = std::move(missing);
        emit missingChanged();
    }
    if (changed)
        emit moved();
}

} // namespace stampora::records_ui
