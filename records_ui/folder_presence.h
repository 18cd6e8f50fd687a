#pragma once

// Whether the folders shown are still the folders that were read: looked at
// twice a second, off the window's thread (thousands of folders cost it
// nothing). A folder renamed or deleted leaves no trace in its own files
// that a watch on them would see, so its path is looked up again: gone, or
// another folder now (device and inode), it has moved.
#include "records/reading/folder_identity.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <vector>

namespace stampora::records_ui {

class FolderPresence : public QObject {
    Q_OBJECT
public:
    explicit FolderPresence(QObject* parent = nullptr);
    ~FolderPresence() override;

    static constexpr int lookMilliseconds = 500;

    // Follows these folders from now on, as they are at the next look
    // (unless they are the folders followed already).
    void follow(std::vector<std::filesystem::path> folders);
    const std::vector<std::filesystem::path>& folders() const { return folders_; }
    // Whether these are the folders followed, path by path as written.
    bool follows(const std::vector<std::filesystem::path>& folders) const;
    // One flag a folder followed: it cannot be found. Empty before the first look.
    const std::vector<bool>& missing() const { return missing_; }

signals:
    // missing() changed.
    void missingChanged();
    // A folder followed went away, came back or is another folder now: what
    // was read of it is no longer what is there.
    void moved();

private:
    void look();
    void looked();

    using Ids = std::vector<std::optional<stampora::records::FolderId>>;
    std::vector<std::filesystem::path> folders_;
    Ids ids_;                  // at the last look; empty before the first
    std::vector<bool> missing_;
    int generation_ = 0;       // of folders_; a look at an older list is dropped
    int looking_ = -1;         // the generation being looked at, or -1
    QTimer timer_;
    QFutureWatcher<Ids> watcher_;
};

} // namespace stampora::records_ui
