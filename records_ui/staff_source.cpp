#include "records_ui/staff_source.h"

#include "records/staff/staff_file.h"

#include <QFileInfo>

namespace rec = stampora::records;

namespace {

// A burst of writes (a spreadsheet writes, then renames) is let settle.
constexpr int settleMilliseconds = 300;

} // namespace

StaffSource::StaffSource(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &StaffSource::reload);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

void StaffSource::setFile(const std::filesystem::path& file)
{
    file_ = file;
    list_.reset();
    problem_.clear();
    reload();
    if (list_ == nullptr)
        emit changed(); // the old file's names are gone, whatever this one holds
}

bool StaffSource::missing() const
{
    return !file_.empty() && !QFileInfo::exists(QString::fromStdString(file_.string()));
}

void StaffSource::reload()
{
    watch();
    if (file_.empty() || missing())
        return;
    try {
        auto read = std::make_shared<const rec::StaffList>(rec::readStaffList(file_));
        problem_.clear();
        if (list_ != nullptr && *list_ == *read)
            return; // a touch, or our own save read back
        list_ = std::move(read);
        emit changed();
    } catch (const std::exception& e) {
        problem_ = QString::fromStdString(e.what());
        emit refused(problem_);
    }
}

void StaffSource::save(const rec::StaffList& list)
{
    rec::writeStaffList(file_, list);
    list_ = std::make_shared<const rec::StaffList>(list);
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
