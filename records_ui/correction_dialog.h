#pragma once

// 修正: the dialog that corrects one row of 明細 or one day of 出勤簿. It
// shows the row's stamps, each with a 取消 box, and the stamps to add,
// prefilled with what the row lacks; 理由 is required and 修正者 is
// remembered. OK appends the lines to the folder's corrections file through
// the records library; a folder that cannot be written is said, naming it
// and the reason, and the dialog stays open with everything typed.
#include "records/corrections/corrections_append.h"
#include "records/figures/row_stamps.h"
#include "records/figures/shift_pairing.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QTimeEdit;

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
    // The folder the lines go to: the chosen one, or the one that holds
    // every stamp to void. Nothing, after saying why, when there is none.
    std::optional<std::filesystem::path> targetFolder(const std::vector<stampora::records::CorrectionLine>& lines);

    CorrectionTarget target_;
    std::vector<VoidRow> voids_;
    std::vector<AddRow> adds_;
    QGridLayout* addGrid_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QLineEdit* by_ = nullptr;
    QComboBox* folder_ = nullptr;
};
