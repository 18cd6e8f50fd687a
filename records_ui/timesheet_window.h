#pragma once

// 勤務表: the window over the records library for whoever looks after the
// records. The folders, the period and the figures' settings (SourcePanel,
// on the left) go to the library's reading step, run off this thread
// (SheetLoader); what comes back is shown as it is (SheetTabs): the check
// (確認), 明細, 集計 and each employee's 出勤簿, under the check's verdict.
// Saving (SheetSaver) and printing hand the shown timesheet back to the
// library or draw its texts.
#include "records_ui/folder_presence.h"
#include "records_ui/reading.h"
#include "records_ui/sheet_loader.h"
#include "records_ui/sheet_saver.h"
#include "records_ui/source_panel.h"
#include "records_ui/staff_source.h"

#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace stampora::records_ui {

class SheetTabs;
class StaffPage;

class TimesheetWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit TimesheetWindow(const StartOptions& options, QWidget* parent = nullptr);
    ~TimesheetWindow() override;

    // Reads the folders again for the period and settings shown.
    void reload();
    // What the window shows now; empty before the first reading.
    const Reading& reading() const { return reading_; }
    std::vector<std::filesystem::path> folders() const;
    void setFolders(const std::vector<std::filesystem::path>& folders);
    void addFolder(const std::filesystem::path& folder);
    void stepMonth(int months);
    SheetLoader& loader() { return loader_; }
    StaffSource& staff() { return staff_; }

    // How the save dialogs ask for a path: a non-native QFileDialog, so a
    // path can be typed. Tests may answer in its place.
    using AskPath = SheetSaver::AskPath;
    void setAskPath(AskPath ask) { saver_->setAskPath(std::move(ask)); }

public slots:
    void saveExcel();
    void saveCsv();
    void print();
    void savePdf();
    void showBookOf(const QString& number);
    // Opens 修正 on the row of 明細 or the day of 出勤簿 chosen.
    void correct();

signals:
    // A reading is shown in every view.
    void shown();
    // A save ended: the file written, or the message shown.
    void saved(const QString& path);
    void saveFailed(const QString& message);

private:
    QHBoxLayout* createButtons(QWidget* parent);
    void createActions();
    QWidget* createTabs(QSplitter* splitter);
    void createStatusBar();
    void setFocusOrder();
    void connectParts();
    void display(Reading reading);
    void showVerdict();
    void showFailures();
    void showMissingFolders();
    void updateActions();
    void updatePrintScope();
    // The employee whose book alone 印刷 and PDF に保存 take, or none for everyone's.
    std::optional<std::uint32_t> printedEmployee() const;

    SheetLoader loader_;
    FolderPresence presence_;
    StaffSource staff_;
    StaffPage* staffPage_ = nullptr;
    SheetSaver* saver_ = nullptr;
    Reading reading_;
    QString lastFailures_;

    SourcePanel* panel_ = nullptr;
    SheetTabs* tabs_ = nullptr;
    QPushButton* reloadButton_ = nullptr;
    QPushButton* excelButton_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* pdfButton_ = nullptr;
    QComboBox* printScope_ = nullptr;
    QPushButton* correctButton_ = nullptr;
    QCheckBox* correctionsSwitch_ = nullptr;
    QLabel* verdictMark_ = nullptr;
    QLabel* verdictLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QAction* excelAction_ = nullptr;
    QAction* csvAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* pdfAction_ = nullptr;
    QAction* correctAction_ = nullptr;
};

} // namespace stampora::records_ui
