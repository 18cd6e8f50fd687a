#pragma once

#include "core/record_journal.h"
#include "core/stamp_board.h"
#include "core/time_texts.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace stampora::ui {

// Form1: the attendance clock's only window. It forwards every click and every
// change of the entry box to the board and then shows the board's texts; the
// board holds the whole state.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The clock must outlive the window.
    MainWindow(const stampora::Clock& clock, stampora::RecordJournal journal,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // How long to wait from `now` for a tick that falls just after the next
    // whole second of the system clock.
    static std::chrono::milliseconds untilNextSecond(
        std::chrono::system_clock::time_point now);

    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Timer1_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stamp(stampora::StampKind kind);
    void refresh();
    void armTimer();
    void endAfterFailure(const QString& report);

    const stampora::Clock& clock_;
    stampora::RecordJournal journal_;
    stampora::StampBoard board_;
};

} // namespace stampora::ui
