#include "records_ui/staff_source.h"

#include "records/base/system_reason.h"
#include "records_ui/window_threads.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

// A burst of writes (a spreadsheet writes, then renames) is let settle.
constexpr int settleMilliseconds = 300;

} // namespace

StaffSource::StaffSource(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { reload(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&reader_, &QFutureWatcher<Read>::finished, this, &StaffSource::taken);
}

StaffSource::~StaffSource()
{
    // A future whose result was taken is no longer valid, and waiting on
    // one never returns: only a reading under way is waited for.
    if (reading_)
        reader_.waitForFinished();
}

void StaffSource::setFile(const std::filesystem::path& file)
{
    file_ = file;
    replaceList(nullptr);
    copy_.reset();
    seen_ = {};
    problem_.clear();
    missing_ = false;
    if (file_.empty()) {
        emit changed();
        return;
    }
    // The old file's names are gone, whatever this one holds: said once it
    // is read, so that the sheets are made once, with the new names.
    fresh_ = true;
    reload();
}

std::optional<rec::StaffList> StaffSource::takeCopy()
{
    std::optional<rec::StaffList> copy = std::move(copy_);
    copy_.reset();
    if (!copy && list_ != nullptr)
        copy = *list_;
    return copy;
}

StaffSource::Read StaffSource::readFile(std::filesystem::path file,
                                        std::shared_ptr<const rec::StaffList> previous)
{
    Read read;
    read.file = std::move(file);
    struct stat st {};
    if (::lstat(read.file.c_str(), &st) != 0 && errno == ENOENT) {
        read.missing = true;
        return read;
    }
    try {
        rec::StaffFileReading reading = rec::readStaffFile(read.file);
        read.seen = std::move(reading.seen);
        // Compared here, not on the window's thread: a touch, or our own
        // save read back, changes nothing.
        if (previous != nullptr && *previous == reading.list) {
            read.same = true;
            return read;
        }
        read.copy = reading.list;
        read.list = std::make_shared<const rec::StaffList>(std::move(reading.list));
    } catch (const std::bad_alloc&) {
        read.problem = QString::fromStdString(read.file.string() + ": "
                                              + std::string(rec::outOfMemoryReason));
    } catch (const std::exception& e) {
        read.problem = QString::fromStdString(e.what());
    }
    return read;
}

void StaffSource::reload(bool announce)
{
    announce_ = announce_ || announce;
    watch();
    if (reading_) {
        again_ = true;
        return;
    }
    if (file_.empty())
        return;
    reading_ = true;
    again_ = false;
    reader_.setFuture(QtConcurrent::run(windowThreads(), &StaffSource::readFile, file_, list_));
}

void StaffSource::taken()
{
    QFuture<Read> future = reader_.future();
    if (!reading_ || !future.isValid() || future.resultCount() == 0)
        return;
    reading_ = false;
    // Taken, not copied: the copy of a large list was made off the thread.
    Read read = future.takeResult();
    if (again_ || read.file != file_) {
        reload();
        return;
    }
    const bool announce = std::exchange(announce_, false) || std::exchange(fresh_, false);
    const bool wasMissing = missing_;
    missing_ = read.missing;
    if (read.missing) {
        if (!wasMissing || announce)
            emit changed();
        return;
    }
    if (!read.problem.isEmpty()) {
        problem_ = read.problem;
        emit refused(problem_);
        if (announce)
            emit changed();
        return;
    }
    problem_.clear();
    seen_ = std::move(read.seen);
    if (read.same) {
        if (announce)
            emit changed();
        return;
    }
    copy_ = std::move(read.copy);
    replaceList(std::move(read.list));
    emit changed();
}

void StaffSource::replaceList(std::shared_ptr<const rec::StaffList> list)
{
    // A list of a million rows takes a while to free: where this was its
    // last holder, it goes on a thread of its own.
    std::shared_ptr<const rec::StaffList> old = std::exchange(list_, std::move(list));
    if (old != nullptr && old.use_count() == 1)
        windowThreads()->start([old = std::move(old)]() mutable { old.reset(); });
}

void StaffSource::save(const rec::StaffList& list, rec::WriteBack mode)
{
    seen_ = rec::writeStaffList(file_, list, seen_, mode);
    replaceList(std::make_shared<const rec::StaffList>(list));
    copy_.reset();
    missing_ = false;
    problem_.clear();
    watch();
    emit changed();
}

void StaffSource::watch()
{
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    if (file_.empty())
        return;
    const QFileInfo info(QString::fromStdString(file_.string()));
    QStringList paths;
    if (info.exists())
        paths << info.absoluteFilePath();
    if (QFileInfo(info.absolutePath()).isDir())
        paths << info.absolutePath();
    if (!paths.isEmpty())
        watcher_.addPaths(paths);
}

} // namespace stampora::records_ui
