#pragma once

// 修正: the dialog that corrects one row of 明細 or one day of 出勤簿. It
// shows the row's stamps, each with a 取消 box, and the stamps to add,
// prefilled with what the row lacks; 理由 is required and 修正者 is
// remembered. OK appends the lines to the folder's corrections file through
// the records library, on one of the window's threads: the status line
// says what it does and which file another program's lock keeps it waiting
// for, and 中止 or Esc stops the wait, nothing written. A folder that cannot
// be written is said, naming it and the reason, and the dialog stays open
// with everything typed.
#include "records/corrections/corrections_append.h"
#include "records/figures/row_stamps.h"
#include "records/figures/shift_pairing.h"
#include "records_ui/correction_writing.h"

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace stampora::records_ui {

// What is corrected: an employee's day, with its row if it has one.
struct CorrectionTarget {
    std::string number;                                  // as the records hold it
    std::int64_t day = 0;                                // days since 1970-01-01
    std::optional<stampora::records::TimesheetRow> row;
    // Where the lines may go: the folder of the row's stamps, or for an
    // empty day every folder shown (the dialog then asks which).
    std::vector<std::filesystem::path> folders;
    // Every folder shown: a row's 退勤 may have been stamped at another
    // clock than its 出勤, and its 取消 goes where it was recorded.
    std::vector<std::filesystem::path> shown;
};

class CorrectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CorrectionDialog(CorrectionTarget target, QWidget* parent = nullptr);

    // Another stamp to add, ticked or not.
    void addStampRow(const stampora::records::RowStamp& stamp, bool ticked);

    // While the lines are being written: Esc and the window's close stop
    // the wait for a lock instead of closing.
    void reject() override;

private:
    struct AddRow {
        QCheckBox* use = nullptr;
        QDateEdit* date = nullptr;
        QTimeEdit* time = nullptr;
        QComboBox* kind = nullptr;
    };
    struct VoidRow {
        QCheckBox* box = nullptr;
        stampora::records::RowStamp stamp;
    };

    QWidget* createRecorded();
    QWidget* createAdded();
    void write();
    void written();
    void setBusy(bool busy);
    // The folders a 取消's stamp is looked for in: the chosen one first.
    std::vector<std::filesystem::path> candidates() const;

    CorrectionTarget target_;
    std::vector<VoidRow> voids_;
    std::vector<AddRow> adds_;
    QGridLayout* addGrid_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QLineEdit* by_ = nullptr;
    QComboBox* folder_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* stop_ = nullptr;
    QString writtenBy_;  // 修正者 as OK took it, remembered once written
    QFutureWatcher<CorrectionWritten> watcher_;
    std::shared_ptr<std::atomic<bool>> stopped_;
};

} // namespace stampora::records_ui
