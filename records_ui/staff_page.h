#pragma once

// The 社員名簿 tab: the list shown and edited as a table, written back whole
// when the clerk presses 保存 (an explicit save: a half-typed date is never
// written, and a list with a problem is refused with the reason, the file
// left as it was). A file changed on disk since it was read, or held open
// by a spreadsheet, is replaced only when the clerk says so. A list not kept yet is started from the numbers in the
// records, names empty to fill in.
#include "records_ui/reading.h"
#include "records_ui/staff_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace stampora::records_ui {

class StaffSource;

class StaffPage : public QWidget {
    Q_OBJECT
public:
    StaffPage(StaffSource& source, QWidget* parent = nullptr);

    // The reading whose numbers a new list starts from.
    void setReading(Reading reading) { reading_ = std::move(reading); updateButtons(); }
    QList<QWidget*> focusOrder() const;
    const StaffModel& model() const { return model_; }

public slots:
    void save();
    void addEmployee();
    void addLeftColumn();
    void startFromRecords();

signals:
    // The list was written to its file.
    void saved();

private:
    void sourceChanged();
    // Whether to replace a list another program changed or holds; the
    // clerk may also choose to read it again, dropping the edits.
    bool askToReplace(const QString& why);
    void say(const QString& message, bool problem);
    void updateButtons();

    StaffSource& source_;
    Reading reading_;
    StaffModel model_;
    QTableView* view_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* leftButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace stampora::records_ui
