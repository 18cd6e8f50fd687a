#pragma once

// The records window's tables, one tab each: 明細 with its filter by
// employee number, 集計, each employee's 出勤簿 and the check (確認). Shows
// a reading in all of them and keeps in view what the user was looking at.
#include "records_ui/correction_dialog.h"
#include "records_ui/correction_rows.h"
#include "records_ui/reading.h"
#include "records_ui/finding_rows.h"
#include "records_ui/sheet_rows.h"
#include "records_ui/text_model.h"

#include <QTabWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace stampora::records_ui {

class SheetTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit SheetTabs(QWidget* parent = nullptr);

    void display(const Reading& reading);
    // Brings the 出勤簿 of an employee number to the front.
    void showBookOf(const QString& number);
    // Says on the check's tab whether it found a problem.
    void markCheck(bool sound);
    // The employee whose 出勤簿 the tab shows, if any.
    std::optional<std::uint32_t> bookEmployee() const { return bookRows_.number(); }

    // The row of 明細 or the day of 出勤簿 chosen, on the tab in front.
    std::optional<CorrectionTarget> correctionTarget() const;
    // Offered in the context menu of 明細 and 出勤簿.
    void addRowAction(QAction* action);

    const FindingRows& findings() const { return findingRows_; }
    const TotalRows& totals() const { return totalRows_; }
    int employees() const { return employeeRows_.rowCount(); }
    // The controls that take focus, in order, the tabs themselves first.
    QList<QWidget*> focusOrder();

signals:
    // The 出勤簿 tab shows another employee, or none.
    void bookEmployeeChanged();

private:
    QWidget* createDetailPage();
    QWidget* createBookPage();
    QWidget* createCorrectionPage();
    void createFilterAction();
    void createFaultsAction();
    void chooseEmployee(int row);
    void showDetailCount();

    Reading reading_;
    DetailRows detailRows_;
    TotalRows totalRows_;
    EmployeeRows employeeRows_;
    BookRows bookRows_;
    FindingRows findingRows_;
    TextModel detailModel_{detailRows_};
    FaultFilter faultFilter_;    // over detailModel_
    NumberFilter detailFilter_;  // over faultFilter_
    TextModel totalModel_{totalRows_};
    TextModel employeeModel_{employeeRows_};
    TextModel bookModel_{bookRows_};
    BookTotalRows bookTotalRows_;
    TextModel bookTotalModel_{bookTotalRows_};
    TextModel findingModel_{findingRows_};
    CorrectionRows correctionRows_;
    TextModel correctionModel_{correctionRows_};
    NumberFilter correctionFilter_;

    QLineEdit* numberFilterEdit_ = nullptr;
    QCheckBox* faultsOnly_ = nullptr;
    QLabel* detailCountLabel_ = nullptr;
    QTableView* detailView_ = nullptr;
    QTableView* totalView_ = nullptr;
    QTableView* employeeView_ = nullptr;
    QLabel* bookTitle_ = nullptr;
    QTableView* bookView_ = nullptr;
    QTableView* bookTotalView_ = nullptr;
    QTableView* findingView_ = nullptr;
    QWidget* correctionPage_ = nullptr;
    QTableView* correctionView_ = nullptr;
};

} // namespace stampora::records_ui
