// Draws the window as a person sees it after a little use and saves it as a
// PNG: one stamp recorded (the echo line), one pending, the clock running.
// The clock is fixed so that the picture only changes when the window does.
//
//   window_shot OUT.png        (scripts/screenshot runs it under Xvfb)

#include "ui/main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace stampora::ui;

namespace {

class FixedClock : public stampora::Clock {
public:
    stampora::LocalDateTime now() const override { return {2003, 2, 15, 8, 59, 44, 6}; }
};

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: window_shot OUT.png\n", stderr);
        return 2;
    }
    QTemporaryDir records;
    const FixedClock clock;
    MainWindow window(clock, stampora::RecordJournal(records.path().toStdString()));
    window.show();
    settle();

    window.Text1->setText(QStringLiteral("305"));
    window.Command3->click();
    window.Command5->click();
    window.Text1->setText(QStringLiteral("4120"));
    window.Command4->click();
    window.Timer1_Timer();
    window.Text1->setFocus();
    settle();

    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "window_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
