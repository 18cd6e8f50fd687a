#pragma once

// 勤務表: the window over the records library for whoever looks after the
// records. The folders, the period and the figures' settings go to the
// library's reading step, run off this thread; what comes back is shown as
// it is: the check (確認), 明細, 集計 and each employee's 出勤簿. Saving and
// printing hand the shown timesheet back to the library or draw its texts.
#include "records_ui/sheet_loader.h"
#include "records_ui/sheet_models.h"

#include <QDate>
#include <QFutureWatcher>
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStringListModel;
class QTabWidget;
class QTableView;
class QToolButton;

// What the command line asks for; each given part wins over what was
// remembered, for this run.
struct StartOptions {
    std::optional<std::vector<std::filesystem::path>> folders;
    std::optional<QDate> month; // its first day
};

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

    // How the save dialogs ask for a path: a non-native QFileDialog, so a
    // path can be typed. Tests may answer in its place.
    using AskPath = std::function<QString(const QString& caption, const QString& suggested,
                                          const QStringList& filters, QString* chosenFilter)>;
    void setAskPath(AskPath ask) { askPath_ = std::move(ask); }

    QListView* folderView = nullptr;
    QPushButton* addFolderButton = nullptr;
    QPushButton* removeFolderButton = nullptr;
    QRadioButton* monthChoice = nullptr;
    QRadioButton* rangeChoice = nullptr;
    QToolButton* previousMonthButton = nullptr;
    QDateEdit* monthEdit = nullptr;
    QToolButton* nextMonthButton = nullptr;
    QDateEdit* fromEdit = nullptr;
    QDateEdit* toEdit = nullptr;
    QComboBox* weekStartBox = nullptr;
    QComboBox* holidayBox = nullptr;
    QComboBox* weeklyHoursBox = nullptr;
    QLabel* verdictMark = nullptr;
    QLabel* verdictLabel = nullptr;
    QTabWidget* tabs = nullptr;
    QLineEdit* numberFilterEdit = nullptr;
    QLabel* detailCountLabel = nullptr;
    QTableView* detailView = nullptr;
    QTableView* totalView = nullptr;
    QTableView* employeeView = nullptr;
    QLabel* bookTitle = nullptr;
    QTableView* bookView = nullptr;
    QTableView* findingView = nullptr;
    QPushButton* reloadButton = nullptr;
    QPushButton* excelButton = nullptr;
    QPushButton* csvButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* pdfButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* statusLabel = nullptr;

    DetailModel detailModel;
    NumberFilter detailFilter;
    TotalModel totalModel;
    EmployeeModel employeeModel;
    BookModel bookModel;
    FindingModel findingModel;

public slots:
    void chooseFolder();
    void removeChosenFolders();
    void saveExcel();
    void saveCsv();
    void print();
    void savePdf();
    void showBookOf(const QString& number);

signals:
    // A reading is shown in every view.
    void shown();
    // A save ended: the file written, or the message shown.
    void saved(const QString& path);
    void saveFailed(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void restoreSettings(const StartOptions& options);
    void rememberFolders();
    void rememberPeriod();
    void rememberFigures();
    void periodKindChanged();
    void display(Reading reading);
    void showVerdict();
    void showFailures();
    void showDetailCount();
    void chooseEmployee(int row);
    void updateActions();
    stampora::records::DateRange range() const;
    stampora::records::FigureSettings figureSettings() const;
    QString periodName() const;
    QString askSavePath(const QString& caption, const QString& suggested, const QStringList& filters,
                        QString* chosenFilter);
    void runSave(const QString& path, std::function<void()> save);
    void fail(const QString& title, const QString& message);

    QStringListModel* folderModel_ = nullptr;
    SheetLoader loader_;
    Reading reading_;
    QFutureWatcher<QString> saveWatcher_;
    QString savingTo_;
    QString lastFailures_;
    AskPath askPath_;
    bool restoring_ = false;
    QAction* reloadAction_ = nullptr;
    QAction* excelAction_ = nullptr;
    QAction* csvAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* pdfAction_ = nullptr;
    QAction* addFolderAction_ = nullptr;
    QAction* removeFolderAction_ = nullptr;
    QAction* previousMonthAction_ = nullptr;
    QAction* nextMonthAction_ = nullptr;
    QAction* filterAction_ = nullptr;
};
