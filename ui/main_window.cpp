#include "ui/main_window.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtMath>

#include <system_error>
#include <utility>

namespace stampora::ui {

namespace {

using stampora::StampKind;

// The layout is drawn in twips; 15 of them make one pixel at 96 dpi, and Qt's
// device-independent pixels scale the whole window evenly on denser screens.
QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

// Linux desktops do not have the two Windows faces the window was drawn with.
// IPAGothic has the same character widths as the fixed-pitch one, so the echo
// line keeps its columns; IPAPGothic stands in for the proportional one.
QFont faceWithFallbacks(QStringList families, QFont::StyleHint hint, qreal points, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QFont gothic(qreal points, bool bold)
{
    return faceWithFallbacks({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                              QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")},
                             QFont::Monospace, points, bold);
}

QFont proportionalGothic(qreal points, bool bold)
{
    return faceWithFallbacks({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                              QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")},
                             QFont::SansSerif, points, bold);
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QLabel* makeLabel(QWidget* form, const char* name, QRect place, const QFont& font,
                  const QString& caption = {})
{
    auto* label = new QLabel(caption, form);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFont(font);
    // The texts are employee numbers as typed: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* form, const char* name, QRect place, const QFont& font,
                        std::string_view caption)
{
    auto* button = new QPushButton(text(caption), form);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFont(font);
    // Enter must not stamp or record anything.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

MainWindow::MainWindow(const stampora::Clock& clock, stampora::RecordJournal journal,
                       QWidget* parent)
    : QWidget(parent), clock_(clock), journal_(std::move(journal))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("stampora10"));
    resize(twips(0, 0, 10410, 6345).size());
    setFont(proportionalGothic(15.75, false));

    Label7 = makeLabel(this, "Label7", twips(4680, 240, 4335, 1815), gothic(72, false));
    Label6 = makeLabel(this, "Label6", twips(240, 960, 4095, 855), gothic(24, true));
    Label8 = makeLabel(this, "Label8", twips(9360, 1080, 855, 615), gothic(24, true));
    Command3 = makeButton(this, "Command3", twips(240, 2400, 1215, 975), gothic(24, true),
                          stampora::statusWord(StampKind::ClockIn));
    Label5 = makeLabel(this, "Label5", twips(4200, 2400, 1095, 255), gothic(9, true),
                       QStringLiteral("　社員番号"));
    Command4 = makeButton(this, "Command4", twips(8880, 2520, 1215, 855), gothic(24, true),
                          stampora::statusWord(StampKind::ClockOut));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twips(4200, 2760, 2055, 630));
    Text1->setFont(proportionalGothic(24, false));
    Text1->setMaxLength(8);
    // Employee numbers are typed as plain characters, never composed. The
    // attribute alone does not do it: input methods ask the box itself, and a
    // QLineEdit says yes, so the answer is given for it (eventFilter).
    Text1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Text1->installEventFilter(this);

    Command1 = makeButton(this, "Command1", twips(1800, 3000, 735, 375), gothic(9, true),
                          stampora::statusWord(StampKind::GoOut));
    Command2 = makeButton(this, "Command2", twips(7920, 3000, 735, 375), gothic(9, true),
                          stampora::statusWord(StampKind::ComeBack));
    Label1 = makeLabel(this, "Label1", twips(240, 3720, 2055, 615), gothic(24, true));
    Label2 = makeLabel(this, "Label2", twips(2760, 3720, 4575, 615), gothic(12, true));
    Label3 = makeLabel(this, "Label3", twips(7680, 3720, 1935, 615), gothic(24, true));
    Command5 = makeButton(this, "Command5", twips(240, 4560, 3615, 855), gothic(24, true),
                          "記録");
    Command6 = makeButton(this, "Command6", twips(9000, 4560, 1215, 855), gothic(12, true),
                          "取り消し");
    Label4 = makeLabel(this, "Label4", twips(240, 5640, 6135, 375), gothic(9, false));
    Label9 = makeLabel(this, "Label9", twips(6960, 5880, 3255, 135), gothic(8.25, false),
                       QStringLiteral("社員番号を入れてボタンを押してください"));
    // 135 twips (9 px) is less than one line of the footer's 8.25 pt text, so
    // every character would lose its top and bottom. The footer keeps its
    // place and width and is as high as one line of its font; that still
    // ends well inside the window, below every other control.
    Label9->resize(Label9->width(), qCeil(QFontMetricsF(Label9->font()).lineSpacing()));

    setTabOrder(Text1, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command5);
    setTabOrder(Command5, Command6);
    setTabOrder(Command6, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString& typed) { board_.setEntry(typed.toStdString()); });
    connect(Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &MainWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &MainWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &MainWindow::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &MainWindow::Command6_Click);

    // A free-running one-second timer drifts against the wall clock and would
    // show a second late, skip one or show one twice; each tick is instead
    // aimed just past the next whole second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    armTimer();
}

MainWindow::~MainWindow() = default;

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Text1 || event->type() != QEvent::InputMethodQuery)
        return QWidget::eventFilter(watched, event);
    auto* query = static_cast<QInputMethodQueryEvent*>(event);
    const auto asked = query->queries().toInt();
    for (unsigned bit = 0; bit < 32; ++bit) {
        const auto one = static_cast<Qt::InputMethodQuery>(asked & (1u << bit));
        if (one == 0)
            continue;
        query->setValue(one, one == Qt::ImEnabled ? QVariant(false)
                                                  : Text1->inputMethodQuery(one));
    }
    query->accept();
    return true;
}

std::chrono::milliseconds MainWindow::untilNextSecond(std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    // Late enough that the clock already reads the new second, early enough
    // that nobody sees the old one linger.
    constexpr milliseconds margin{1};
    const auto intoSecond = now - floor<seconds>(now);
    return ceil<milliseconds>(seconds{1} - intoSecond) + margin;
}

void MainWindow::armTimer()
{
    Timer1->start(untilNextSecond(std::chrono::system_clock::now()));
}

void MainWindow::Timer1_Timer()
{
    const stampora::ClockTexts texts = stampora::formatClock(clock_.now());
    Label6->setText(QString::fromStdString(texts.date));
    Label7->setText(QString::fromStdString(texts.hoursMinutes));
    Label8->setText(QString::fromStdString(texts.seconds));
    armTimer();
}

void MainWindow::Command1_Click() { stamp(StampKind::GoOut); }
void MainWindow::Command2_Click() { stamp(StampKind::ComeBack); }
void MainWindow::Command3_Click() { stamp(StampKind::ClockIn); }
void MainWindow::Command4_Click() { stamp(StampKind::ClockOut); }

void MainWindow::Command5_Click()
{
    try {
        board_.record(journal_);
    } catch (const std::system_error& e) {
        endAfterFailure(QString::fromStdString(stampora::failureReport(e)));
        return;
    }
    refresh();
}

void MainWindow::Command6_Click()
{
    board_.cancel();
    refresh();
}

void MainWindow::stamp(StampKind kind)
{
    board_.stamp(kind, clock_.now());
    refresh();
}

void MainWindow::refresh()
{
    const QString entry = QString::fromStdString(board_.entry());
    // Setting the same text again would move the cursor and drop the undo steps.
    if (Text1->text() != entry)
        Text1->setText(entry);
    Label1->setText(QString::fromStdString(board_.number()));
    Label2->setText(QString::fromStdString(board_.stampedAt()));
    Label3->setText(QString::fromStdString(board_.status()));
    Label4->setText(QString::fromStdString(board_.lastRecord()));
}

void MainWindow::endAfterFailure(const QString& report)
{
    // The three record files may now differ; going on would hide that, so the
    // program stops once someone has read which files hold the line.
    QMessageBox::critical(this, QStringLiteral("stampora10"), report);
    QCoreApplication::exit(1);
}

} // namespace stampora::ui
