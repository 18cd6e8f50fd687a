#pragma once

// The 社員名簿 the window reads its names from: read when its file is named,
// and again whenever the file is written (a spreadsheet saving it replaces
// the file, so its folder is watched too). Read off the window's thread, so
// that a list of a million rows, or a FIFO in its place, never stops the
// window. A list with a problem leaves the last good one in use and says
// why, naming the file and the line. What was read is remembered, and 保存
// replaces the file only over it (records/base/office_file.h).
#include "records/staff/staff_file.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

namespace stampora::records_ui {

class StaffSource : public QObject {
    Q_OBJECT
public:
    explicit StaffSource(QObject* parent = nullptr);
    ~StaffSource() override;

    // Reads `file` (none when empty) and watches it.
    void setFile(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }
    // The last good list; nullptr when none was read from this file.
    const std::shared_ptr<const stampora::records::StaffList>& list() const { return list_; }
    // A copy of list() to edit, made off the window's thread when the list
    // was read; taken once.
    std::optional<stampora::records::StaffList> takeCopy();
    // Why the file was refused the last time it was read; empty when it was not.
    const QString& problem() const { return problem_; }
    // The file is named but not there yet: a list to be started.
    bool missing() const { return missing_; }
    // A reading is under way.
    bool reading() const { return reading_; }
    // Writes `list` whole to the file and takes it; throws what
    // writeStaffList throws, the file left as it was: WriteBackConflict
    // when the file changed since it was read or another program holds
    // it, unless `mode` overrules.
    void save(const stampora::records::StaffList& list,
              stampora::records::WriteBack mode = stampora::records::WriteBack::Checked);
    // Reads the file again; `announce`: say changed() even when the list
    // read is the one in use (the clerk asked to see it again).
    void reload(bool announce = false);

signals:
    // The list in use changed (or went away).
    void changed();
    // The file could not be taken; the last good list stays.
    void refused(const QString& message);

private:
    struct Read {
        std::filesystem::path file;
        std::shared_ptr<const stampora::records::StaffList> list;
        std::optional<stampora::records::StaffList> copy;
        stampora::records::OfficeFileSeen seen;
        QString problem;
        bool missing = false;
        bool same = false;
    };
    static Read readFile(std::filesystem::path file,
                         std::shared_ptr<const stampora::records::StaffList> previous);
    void taken();
    void replaceList(std::shared_ptr<const stampora::records::StaffList> list);
    void watch();

    std::filesystem::path file_;
    std::shared_ptr<const stampora::records::StaffList> list_;
    std::optional<stampora::records::StaffList> copy_;
    stampora::records::OfficeFileSeen seen_;
    QString problem_;
    bool missing_ = false;
    bool reading_ = false;
    bool again_ = false;
    bool announce_ = false;
    bool fresh_ = false; // a new file named: its first reading is announced whatever it finds
    QFileSystemWatcher watcher_;
    QFutureWatcher<Read> reader_;
    QTimer settle_;
};

} // namespace stampora::records_ui
