#pragma once

// The 社員名簿 the window reads its names from: read when its file is named,
// and again whenever the file is written (a spreadsheet saving it replaces
// the file, so its folder is watched too). A list with a problem leaves the
// last good one in use and says why, naming the file and the line.
#include "records/staff/staff_list.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>

class StaffSource : public QObject {
    Q_OBJECT
public:
    explicit StaffSource(QObject* parent = nullptr);

    // Reads `file` (none when empty) and watches it.
    void setFile(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }
    // The last good list; nullptr when none was read from this file.
    const std::shared_ptr<const stampora::records::StaffList>& list() const { return list_; }
    // Why the file was refused the last time it was read; empty when it was not.
    const QString& problem() const { return problem_; }
    // The file is named but not there yet: a list to be started.
    bool missing() const;
    // Writes `list` whole to the file and takes it; throws what
    // writeStaffList throws, the file left as it was.
    void save(const stampora::records::StaffList& list);
    // Reads the file again.
    void reload();

signals:
    // The list in use changed (or went away).
    void changed();
    // The file could not be taken; the last good list stays.
    void refused(const QString& message);

private:
    void watch();

    std::filesystem::path file_;
    std::shared_ptr<const stampora::records::StaffList> list_;
    QString problem_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};
