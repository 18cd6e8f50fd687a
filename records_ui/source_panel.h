#pragma once

// The records window's left column: which folders are read, for which
// period, with which figures' settings. It remembers what the user changes
// here (window_settings.h) and says when the reading should be done again.
#include "records/base/calendar.h"
#include "records/figures/figures.h"

#include <QDate>
#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

class QAction;

class QComboBox;
class QLabel;
class QDateEdit;
class QGroupBox;
class QListView;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace stampora::records_ui {

class FigureSettingsBox;
class FolderList;
class StaffSetting;

// What the command line asks for; each given part wins over what was
// remembered, for this run.
struct StartOptions {
    std::optional<std::vector<std::filesystem::path>> folders;
    std::optional<QDate> month; // its first day
};

class SourcePanel : public QWidget {
    Q_OBJECT
public:
    explicit SourcePanel(QWidget* parent = nullptr);

    // Shows what was remembered, or what the command line gave, and
    // remembers none of it. The folders are looked at for repeats off the
    // window's thread: changed() says when they have been (and the list
    // is without its repeats), and is the cue for the first reading.
    void restore(const StartOptions& options);
    // What restore corrected of the remembered settings, for the status line.
    const QStringList& restoreNotes() const { return restoreNotes_; }
    // Until then, readings wait.
    bool checkingFolders() const { return checkingRepeats_; }

    const std::vector<std::filesystem::path>& folders() const;
    void setFolders(std::vector<std::filesystem::path> folders);
    // Refused, with a message, when the folder is in the list already (by
    // any path), holds no record files or holds a listed folder's stamps.
    void addFolder(const std::filesystem::path& folder);
    // One flag a folder, in the order of folders(): it is no longer found.
    void markMissing(const std::vector<bool>& missing);
    // Only while a month is chosen.
    void stepMonth(int months);

    // Why the period cannot be read, for the status line: a range whose
    // first day is after its last, or one longer than periodTooLong allows.
    // Empty when it can.
    QString periodProblem() const;
    stampora::records::DateRange range() const;
    stampora::records::FigureSettings figureSettings() const;
    // The period as a file name shows it: 2026-11, or 2026-11-09_2026-11-20.
    QString periodName() const;
    // The 社員名簿 setting; its own signal says when the file changes.
    StaffSetting* staffSetting() const { return staffSetting_; }

    // The controls that take focus, top to bottom.
    QList<QWidget*> focusOrder() const;

public slots:
    void chooseFolder();
    void removeChosenFolders();

signals:
    // The folders, the period or the settings changed: read again.
    void changed();

private:
    QGroupBox* createFolderBox();
    QGroupBox* createPeriodBox();
    void showMonthDays();
    void createActions();
    void connectControls();
    void periodKindChanged();
    void updateRemoveButton();
    void changedHere();
    void rememberFolders();
    void checkRepeats(bool remembered);
    void repeatsChecked();
    std::vector<std::filesystem::path> dropRepeats(const std::vector<std::size_t>& repeated);
    void rememberPeriod();

    FolderList* folderModel_ = nullptr;
    QListView* folderView_ = nullptr;
    QLabel* folderNote_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* removeFolderButton_ = nullptr;
    QRadioButton* monthChoice_ = nullptr;
    QRadioButton* rangeChoice_ = nullptr;
    QToolButton* previousMonthButton_ = nullptr;
    QDateEdit* monthEdit_ = nullptr;
    QToolButton* nextMonthButton_ = nullptr;
    QDateEdit* fromEdit_ = nullptr;
    QDateEdit* toEdit_ = nullptr;
    QLabel* monthDays_ = nullptr;
    FigureSettingsBox* figureBox_ = nullptr;
    QAction* previousMonthAction_ = nullptr;
    QAction* nextMonthAction_ = nullptr;
    StaffSetting* staffSetting_ = nullptr;
    bool restoring_ = false;
    QStringList restoreNotes_;
    QFutureWatcher<std::vector<std::size_t>> repeatCheck_;
    bool checkingRepeats_ = false;
    bool repeatsRemembered_ = false; // the list checked is the remembered one
    int listChanges_ = 0;            // a check of an older list is not applied
    int checkedList_ = -1;
};

} // namespace stampora::records_ui
