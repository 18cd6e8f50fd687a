/*
 * Drives the clock-in window through Qt Test, against a temporary record folder and a clock the
 * test sets by hand. init builds a fresh MainWindow for each test function and data row, recording
 * into its own QTemporaryDir, and cleanup destroys the window before the folder. Steps type into
 * Text1 with real key events, click buttons by object name and read the labels through spoken,
 * then compare the three record files byte for byte. The clock's askedAt log lets the tick tests
 * check when the window read the time, and runEventLoop runs the application's own loop for the
 * two paths that end it.
 */
#include "ui/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <chrono>
#include <memory>
#include <vector>

using namespace stampora::ui;

using namespace std::chrono_literals;

namespace {

// 15 February 2003 08:59:44 was a Saturday.
constexpr stampora::LocalDateTime kSaturdayMorning{2003, 2, 15, 8, 59, 44, 6};

// A clock that says whatever the test sets, and remembers when it was asked.
class SettableClock : public stampora::Clock {
public:
    // Logs the real time of every call before returning the set time, so a test sees both what the
    // window was shown and when it asked; askedAt is mutable because now() is const.
    stampora::LocalDateTime now() const override
    {
        askedAt.push_back(std::chrono::system_clock::now());
        return time;
    }

    // Tests change single fields: an "@HH:MM" step sets only the hour and the minute, so the date
    // and the seconds stay as they are here.
    stampora::LocalDateTime time = kSaturdayMorning;
    mutable std::vector<std::chrono::system_clock::time_point> askedAt;
};

// Returns the bytes stored in the fixed table for one of the four status words; any other word
// gives an empty QByteArray, which would leave an empty third field in a line built from it.
QByteArray cp932(const char* utf8)
{
    static const QHash<QString, QByteArray> words{
        {QStringLiteral("出勤"), QByteArray("\x8f\x6f\x8b\xce")},
        {QStringLiteral("外出"), QByteArray("\x8a\x4f\x8f\x6f")},
        {QStringLiteral("復帰"), QByteArray("\x95\x9c\x8b\x41")},
        {QStringLiteral("退勤"), QByteArray("\x91\xde\x8b\xce")},
    };
    return words.value(QString::fromUtf8(utf8));
}

// Builds one record line as the journal must store it: three double-quoted fields separated by
// commas, the status in its table bytes, ended by CR LF.
QByteArray line(const QByteArray& number, const QByteArray& time, const char* status)
{
    return '"' + number + "\",\"" + time + "\",\"" + cp932(status) + "\"\r\n";
}

// The text Label4 shows after a record: the number, five spaces, the time, twelve spaces, the
// status. With all three fields empty this is 0+5+0+12+0 = 17 spaces, the expectation in the
// recording-nothing row.
QString echo(const QString& number, const QString& time, const QString& status)
{
    return number + QString(5, u' ') + time + QString(12, u' ') + status;
}

// QTest::keyClicks takes Latin-1 only; Japanese arrives as key events that
// carry their text, as from a keyboard with its layout switched.
void keyIn(QWidget* widget, const QString& text)
{
    // An ASCII character goes through keyClick, so its key code matches. Any other character is
    // sent as Key_unknown with the character as the event's text, which is what the line edit
    // inserts.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// What a screen reader reads from a label; unlike QLabel::text() this shows
// whether the text was taken for markup.
QString spoken(QWidget* widget)
{
    // A widget without an accessible interface reads as an empty string.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsKeepTheirPlaceAndFonts_data();
    void controlsKeepTheirPlaceAndFonts();
    void actionsRefreshTheWindow_data();
    void actionsRefreshTheWindow();
    void entryTakesAtMostEightCharacters_data();
    void entryTakesAtMostEightCharacters();
    void inputMethodStaysOff();
    void tabOrder();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void focusStaysOnClickedButton_data();
    void focusStaysOnClickedButton();
    void clockIsEmptyUntilTheFirstTick();
    void ticksShowTheClock();
    void ticksFollowTheSystemSeconds();
    void nextTickLandsJustPastTheSecond_data();
    void nextTickLandsJustPastTheSecond();
    void journalFailureIsReportedAndEndsTheProgram();
    void closingTheWindowEndsCleanlyAndWritesNothing();

private:
    void type(const QString& text);
    void clickButton(const QString& name);
    QByteArray recordFile(const char* name) const;
    bool anyRecordFile() const;
    int runEventLoop(const std::function<void()>& start);

    // Declared before window_, and cleanup resets window_ first, so the window never outlives the
    // folder it records into.
    std::unique_ptr<QTemporaryDir> dir_;
    SettableClock clock_;
    std::unique_ptr<MainWindow> window_;
};

// clock_ is reset before the window is built, so askedAt starts empty for each row. The journal
// writes into the fresh folder, which starts empty, so anyRecordFile sees any write at all.
void MainWindowTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    clock_ = SettableClock();
    window_ = std::make_unique<MainWindow>(
        clock_, stampora::RecordJournal(dir_->path().toStdString()));
    window_->show();
    // Key clicks go to the focused widget, and tabOrder and clockIsEmptyUntilTheFirstTick both
    // assume the window is already active and untouched.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void MainWindowTest::cleanup()
{
    window_.reset();
    dir_.reset();
}

void MainWindowTest::type(const QString& text)
{
    // Clicking Text1 first takes the focus back from any button, so the keys land in the box;
    // focusStaysOnClickedButton expects them to be appended to what is already there.
    QTest::mouseClick(window_->Text1, Qt::LeftButton);
    keyIn(window_->Text1, text);
}

void MainWindowTest::clickButton(const QString& name)
{
    // A name that finds no button fails the test with the name as its message.
    auto* button = window_->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// An absent or unreadable file reads as empty bytes, so a record file that was never created
// compares as empty.
QByteArray MainWindowTest::recordFile(const char* name) const
{
    QFile file(QDir(dir_->path()).filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Counts entries of any kind, so a folder or a temporary file left in the record folder also
// counts as written.
bool MainWindowTest::anyRecordFile() const
{
    return !QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
}

// Runs the application's event loop as main does and returns its exit status;
// gives up with 99 if nothing ends it.
int MainWindowTest::runEventLoop(const std::function<void()>& start)
{
    // giveUp is a single-shot timer; if nothing else ends the loop, it exits with 99 after 20 s, a
    // status no test expects. start is queued with a zero delay, so it runs only once exec has
    // started the loop it may end.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(20s);
    QTimer::singleShot(0, start);
    return QApplication::exec();
}

// The layout in pixels: each twip figure divided by 15.
void MainWindowTest::controlsKeepTheirPlaceAndFonts_data()
{
    // Each row is one child of the window: its rectangle in pixels, the face it must be drawn
    // with, its point size, its weight and its caption. Text1 is the only row with the
    // proportional face; the others use the fixed face.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("caption");

    const QString fixed = QStringLiteral("IPAGothic");
    const QString proportional = QStringLiteral("IPAPGothic");
    // Label7's left edge of 312 px is 312 × 15 = 4680 twips.
    QTest::newRow("Label7") << "Label7" << QRect(312, 16, 289, 121) << fixed << 72.0 << false << "";
    QTest::newRow("Label6") << "Label6" << QRect(16, 64, 273, 57) << fixed << 24.0 << true << "";
    QTest::newRow("Label8") << "Label8" << QRect(624, 72, 57, 41) << fixed << 24.0 << true << "";
    QTest::newRow("Command3") << "Command3" << QRect(16, 160, 81, 65) << fixed << 24.0 << true << "出勤";
    QTest::newRow("Label5") << "Label5" << QRect(280, 160, 73, 17) << fixed << 9.0 << true << "　社員番号";
    QTest::newRow("Command4") << "Command4" << QRect(592, 168, 81, 57) << fixed << 24.0 << true << "退勤";
    QTest::newRow("Text1") << "Text1" << QRect(280, 184, 137, 42) << proportional << 24.0 << false << "";
    QTest::newRow("Command1") << "Command1" << QRect(120, 200, 49, 25) << fixed << 9.0 << true << "外出";
    QTest::newRow("Command2") << "Command2" << QRect(528, 200, 49, 25) << fixed << 9.0 << true << "復帰";
    QTest::newRow("Label1") << "Label1" << QRect(16, 248, 137, 41) << fixed << 24.0 << true << "";
    QTest::newRow("Label2") << "Label2" << QRect(184, 248, 305, 41) << fixed << 12.0 << true << "";
    QTest::newRow("Label3") << "Label3" << QRect(512, 248, 129, 41) << fixed << 24.0 << true << "";
    QTest::newRow("Command5") << "Command5" << QRect(16, 304, 241, 57) << fixed << 24.0 << true << "記録";
    QTest::newRow("Command6") << "Command6" << QRect(600, 304, 81, 57) << fixed << 12.0 << true << "取り消し";
    QTest::newRow("Label4") << "Label4" << QRect(16, 376, 409, 25) << fixed << 9.0 << false << "";
    // The footer is one line of its font high (12 px), not the 9 px that
    // would clip every character.
    QTest::newRow("Label9") << "Label9" << QRect(464, 392, 217, 12) << fixed << 8.25 << false
                            << "社員番号を入れてボタンを押してください";
}

void MainWindowTest::controlsKeepTheirPlaceAndFonts()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, family);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(QString, caption);

    // The window's own name, title and size are checked again on every row.
    QCOMPARE(window_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("stampora10"));
    QCOMPARE(window_->size(), QSize(694, 423));

    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->font().pointSizeF(), points);
    QCOMPARE(control->font().bold(), bold);
    // The face actually drawn with: the Windows faces are missing here, and
    // anything but the IPA faces breaks the character widths.
    QCOMPARE(QFontInfo(control->font()).family(), family);
    // Labels must be aligned top left and never take the focus, so Tab visits only the entry box
    // and the buttons.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // Its text is shown whole: a full line of its font fits its height
        // (a shorter label cuts off the tops and bottoms of the characters)
        // and its caption fits its width.
        const QFontMetricsF metrics(label->font());
        QVERIFY2(label->contentsRect().height() >= metrics.lineSpacing(),
                 qPrintable(QStringLiteral("%1 px high, a line of its font needs %2 px")
                                .arg(label->contentsRect().height())
                                .arg(metrics.lineSpacing())));
        QVERIFY(label->contentsRect().width() >= metrics.horizontalAdvance(caption));
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
    }
    // Only for the fixed face: narrow and wide letters, and a space and a digit, must each take
    // the same width, which is what lets echo's padded columns line up.
    if (family == QLatin1String("IPAGothic")) {
        // Echo lines of numbers of equal length line up column by column.
        const QFontMetricsF metrics(control->font());
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
                 metrics.horizontalAdvance(QLatin1Char('W')));
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char(' ')),
                 metrics.horizontalAdvance(QLatin1Char('0')));
    }

    // Inside the window, and clear of every other control.
    QVERIFY(window_->rect().contains(place));
    // Only direct children are compared, since a control's own children lie inside it and would
    // always overlap it.
    for (const QWidget* other : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != control)
            QVERIFY2(!place.intersects(other->geometry()), qPrintable(other->objectName()));
    }

    // Resizing larger, smaller and back must leave the control where it was, so the layout must
    // not follow the window's size. QTRY_COMPARE waits until the resize has been applied.
    for (const QSize size : {QSize(1000, 700), QSize(200, 150), QSize(694, 423)}) {
        window_->resize(size);
        QTRY_COMPARE(window_->size(), size);
        QCOMPARE(control->geometry(), place);
    }
}

// Steps: a button's name clicks it, "@HH:MM" sets the clock, anything else is
// typed into the entry box.
void MainWindowTest::actionsRefreshTheWindow_data()
{
    // entry is the box's text; number, stampedAt and status are the pending stamp on Label1 to
    // Label3; lastRecord is Label4's echo; recorded is the bytes each of the three files must
    // hold.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stampedAt");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("lastRecord");
    QTest::addColumn<QByteArray>("recorded");

    const QString at = QStringLiteral("2003/02/15 08:59");
    const QByteArray atBytes = "2003/02/15 08:59";
    const QString in = QStringLiteral("出勤");

    QTest::newRow("Command3 stamps a clock-in")
        << QStringList{"305", "Command3"} << "305" << "305" << at << in << "" << QByteArray();
    QTest::newRow("Command1 stamps a going-out")
        << QStringList{"305", "Command1"} << "305" << "305" << at << "外出" << "" << QByteArray();
    QTest::newRow("Command2 stamps a coming-back")
        << QStringList{"305", "Command2"} << "305" << "305" << at << "復帰" << "" << QByteArray();
    QTest::newRow("Command4 stamps a clock-out")
        << QStringList{"305", "Command4"} << "305" << "305" << at << "退勤" << "" << QByteArray();
    // Recording moves the pending stamp into Label4's echo and into the files, and clears the box
    // and the three stamp labels.
    QTest::newRow("Command5 records the pending stamp")
        << QStringList{"305", "Command3", "Command5"} << "" << "" << "" << ""
        << echo("305", at, in) << line("305", atBytes, "出勤");
    QTest::newRow("Command6 drops the pending stamp")
        << QStringList{"305", "Command3", "Command6"} << "" << "" << "" << "" << ""
        << QByteArray();
    QTest::newRow("Command6 after a record clears the echo")
        << QStringList{"305", "Command3", "Command5", "Command6"} << "" << "" << "" << "" << ""
        << line("305", atBytes, "出勤");
    QTest::newRow("stamping an empty entry clears the echo")
        << QStringList{"305", "Command3", "Command5", "Command4"} << "" << "" << "" << "" << ""
        << line("305", atBytes, "出勤");
    QTest::newRow("a second stamp replaces the first with its own time")
        << QStringList{"305", "Command3", "@09:01", "Command4"} << "305" << "305"
        << "2003/02/15 09:01" << "退勤" << "" << QByteArray();
    QTest::newRow("typing after the stamp changes neither stamp nor record")
        << QStringList{"305", "Command3", "9", "Command5"} << "" << "" << "" << ""
        << echo("305", at, in) << line("305", atBytes, "出勤");
    // The clock moves to 23:59 between the stamp and the record, yet the echo and the file keep
    // 08:59, so the time is the one taken when the stamp button was pressed.
    QTest::newRow("a stamp keeps its own time when recorded later")
        << QStringList{"305", "Command3", "@23:59", "Command5"} << "" << "" << "" << ""
        << echo("305", at, in) << line("305", atBytes, "出勤");
    // With nothing pending, Command5 still appends a line of three empty quoted fields, and its
    // echo is 17 spaces.
    QTest::newRow("recording nothing writes three empty fields")
        << QStringList{"Command5"} << "" << "" << "" << "" << QString(17, u' ')
        << QByteArray("\"\",\"\",\"\"\r\n");
    QTest::newRow("spaces are a number")
        << QStringList{"  ", "Command2", "Command5"} << "" << "" << "" << ""
        << echo("  ", at, "復帰") << line("  ", atBytes, "復帰");
    // spoken reads the accessible name, so a label that took <b>7</b> for markup would read 7 and
    // fail this row.
    QTest::newRow("markup is shown as typed")
        << QStringList{"<b>7</b>", "Command3"} << "<b>7</b>" << "<b>7</b>" << at << in << ""
        << QByteArray();
    // The echo shows only the latest record, while the files hold both lines in the order they
    // were recorded.
    QTest::newRow("two records append two lines")
        << QStringList{"305", "Command3", "Command5", "12345678", "Command4", "Command5"}
        << "" << "" << "" << "" << echo("12345678", at, "退勤")
        << line("305", atBytes, "出勤") + line("12345678", atBytes, "退勤");
}

void MainWindowTest::actionsRefreshTheWindow()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, entry);
    QFETCH(QString, number);
    QFETCH(QString, stampedAt);
    QFETCH(QString, status);
    QFETCH(QString, lastRecord);
    QFETCH(QByteArray, recorded);

    // Steps run in order against one window. An "@" step changes only the clock, so its time shows
    // at the next stamp; "@09:01" gives mid(1, 2) = "09" and mid(4, 2) = "01".
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("Command"))) {
            clickButton(step);
        } else if (step.startsWith(u'@')) {
            clock_.time.hour = step.mid(1, 2).toInt();
            clock_.time.minute = step.mid(4, 2).toInt();
        } else {
            type(step);
        }
    }

    QCOMPARE(window_->Text1->text(), entry);
    QCOMPARE(spoken(window_->Label1), number);
    QCOMPARE(spoken(window_->Label2), stampedAt);
    QCOMPARE(spoken(window_->Label3), status);
    QCOMPARE(spoken(window_->Label4), lastRecord);
    // An empty expectation means no file exists at all, not even an empty one; otherwise all three
    // copies must match the expected bytes.
    if (recorded.isEmpty()) {
        QVERIFY2(!anyRecordFile(), "nothing should have been written");
    } else {
        QCOMPARE(recordFile("stampora.dat"), recorded);
        QCOMPARE(recordFile("stampora.bak"), recorded);
        QCOMPARE(recordFile("stampora.bak1"), recorded);
    }
}

void MainWindowTest::entryTakesAtMostEightCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");

    // Pasted rows go through the clipboard and Ctrl+V, which inserts the whole text in one go, so
    // the limit must hold for inserted text as well as for single keys.
    QTest::newRow("a ninth typed character is refused")
        << "" << "123456789" << false << "12345678";
    QTest::newRow("typing into a full box is refused")
        << "12345678" << "9" << false << "12345678";
    QTest::newRow("full-width characters count one each")
        << "" << "社員番号一二三四五" << false << "社員番号一二三四";
    QTest::newRow("a long paste is cut at eight")
        << "" << "ABCDEFGHIJ" << true << "ABCDEFGH";
    QTest::newRow("a paste fills only what is left")
        << "123" << "456789" << true << "12345678";
    QTest::newRow("a paste into a full box is refused")
        << "12345678" << "9" << true << "12345678";
}

void MainWindowTest::entryTakesAtMostEightCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, kept);

    // An empty before still clicks Text1, which gives the box the focus for the keys that follow.
    type(before);
    if (pasted) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(window_->Text1, Qt::Key_V, Qt::ControlModifier);
    } else {
        keyIn(window_->Text1, input);
    }
    QCOMPARE(window_->Text1->text(), kept);

    // The board holds what the box shows, not what was typed.
    clickButton(QStringLiteral("Command3"));
    QCOMPARE(spoken(window_->Label1), kept);
}

// The check is repeated after each kind of action, since any of them could switch input methods
// back on for the box.
void MainWindowTest::inputMethodStaysOff()
{
    // What the platform's input context asks the focus object before it
    // starts composing; a QLineEdit says yes unless told otherwise.
    const auto inputMethodEnabled = [this] {
        window_->Text1->setFocus(Qt::OtherFocusReason);
        // If Text1 cannot take the focus, the check answers enabled, so a lost focus fails the
        // test rather than passing unchecked.
        if (QGuiApplication::focusObject() != window_->Text1)
            return true;
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
        // Either the query answering true or the widget attribute being set counts as enabled.
        return query.value(Qt::ImEnabled).toBool()
            || window_->Text1->testAttribute(Qt::WA_InputMethodEnabled);
    };

    QVERIFY(!inputMethodEnabled());
    type(QStringLiteral("305"));
    QVERIFY(!inputMethodEnabled());
    clickButton(QStringLiteral("Command3"));
    QVERIFY(!inputMethodEnabled());
    clickButton(QStringLiteral("Command5"));
    QVERIFY(!inputMethodEnabled());
    type(QStringLiteral("4"));
    clickButton(QStringLiteral("Command6"));
    QVERIFY(!inputMethodEnabled());
    QVERIFY(!inputMethodEnabled());
}

// Starts from Text1, which has the focus once the window is active. Seven Tab presses must visit
// the six buttons in this order and come back to Text1; Shift+Tab must retrace them in reverse.
void MainWindowTest::tabOrder()
{
    QCOMPARE(QApplication::focusWidget(), window_->Text1);

    const QStringList forward{"Command3", "Command4", "Command5", "Command6",
                              "Command1", "Command2", "Text1"};
    QStringList visited;
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, forward);

    const QStringList backward{"Command2", "Command1", "Command6", "Command5",
                               "Command4", "Command3", "Text1"};
    visited.clear();
    for (int i = 0; i < backward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, backward);
}

void MainWindowTest::enterAndEscapeDoNothing_data()
{
    QTest::addColumn<QString>("focused");
    for (const char* name : {"Text1", "Command3", "Command5", "Command6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A pending clock-out is set up first, so a default button or an Escape handler would find
// something to record or drop. Afterwards the box, the stamp and the folder must be unchanged and
// the window still open.
void MainWindowTest::enterAndEscapeDoNothing()
{
    QFETCH(QString, focused);

    type(QStringLiteral("305"));
    clickButton(QStringLiteral("Command4"));
    auto* widget = window_->findChild<QWidget*>(focused);
    widget->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(widget, key);

    QVERIFY(window_->isVisible());
    QCOMPARE(window_->Text1->text(), QStringLiteral("305"));
    QCOMPARE(spoken(window_->Label1), QStringLiteral("305"));
    QCOMPARE(spoken(window_->Label3), QStringLiteral("退勤"));
    QVERIFY2(!anyRecordFile(), "Enter must not record");
}

void MainWindowTest::focusStaysOnClickedButton_data()
{
    QTest::addColumn<QString>("button");
    for (const char* name :
         {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// After any button is clicked, the focus stays on it: keys sent to the focused widget leave the
// box alone, and only a click back into Text1 lets typing append.
void MainWindowTest::focusStaysOnClickedButton()
{
    QFETCH(QString, button);

    type(QStringLiteral("305"));
    clickButton(button);
    QCOMPARE(QApplication::focusWidget()->objectName(), button);

    // Typing goes where the focus is: not into the entry box.
    const QString entry = window_->Text1->text();
    // With a null widget QTest sends the keys to whichever widget has the focus, here the button
    // just clicked.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("7"));
    QCOMPARE(window_->Text1->text(), entry);

    type(QStringLiteral("7"));
    QCOMPARE(window_->Text1->text(), entry + QStringLiteral("7"));
}

// Checked right after init, before any tick has run, so the clock has not been asked yet; the
// timer is already running as a precise timer, due within about a second.
void MainWindowTest::clockIsEmptyUntilTheFirstTick()
{
    QCOMPARE(window_->Label6->text(), QString());
    QCOMPARE(window_->Label7->text(), QString());
    QCOMPARE(window_->Label8->text(), QString());
    QVERIFY(clock_.askedAt.empty());
    // The first tick is due within a second of the start.
    QVERIFY(window_->Timer1->isActive());
    QVERIFY(window_->Timer1->remainingTime() <= 1002);
    QCOMPARE(window_->Timer1->timerType(), Qt::PreciseTimer);
}

void MainWindowTest::ticksShowTheClock()
{
    // The seconds label is waited on, then the date and the time must already match, so a single
    // tick sets all three labels together.
    QTRY_COMPARE_WITH_TIMEOUT(window_->Label8->text(), QStringLiteral("44"), 3000);
    QCOMPARE(window_->Label6->text(), QStringLiteral("2003/02/15 (土)"));
    QCOMPARE(window_->Label7->text(), QStringLiteral("08:59"));

    // Past midnight into Sunday: every tick reads the clock anew.
    clock_.time = {2003, 2, 16, 0, 0, 5, 0};
    QTRY_COMPARE_WITH_TIMEOUT(window_->Label8->text(), QStringLiteral("05"), 3000);
    QCOMPARE(window_->Label6->text(), QStringLiteral("2003/02/16 (日)"));
    QCOMPARE(window_->Label7->text(), QStringLiteral("00:00"));
}

void MainWindowTest::ticksFollowTheSystemSeconds()
{
    using namespace std::chrono;
    // At least three reads are needed, so that consecutive seconds can be compared at least twice.
    QTRY_VERIFY_WITH_TIMEOUT(clock_.askedAt.size() >= 3, 6000);

    // Each tick reads the clock in a new second, soon after it began; a free
    // running timer would wander through the second and sooner or later show
    // one twice or skip one. The bound is loose so a busy machine passes.
    seconds previous{};
    // floor gives the whole second of each read and into the part past it; a read at 12.040 s
    // gives second 12 and 40 ms into it. Each second must be later than the one before, so no
    // second is shown twice.
    for (const auto at : clock_.askedAt) {
        const auto second = floor<seconds>(at.time_since_epoch());
        const auto into = duration_cast<milliseconds>(at.time_since_epoch() - second);
        QVERIFY2(into < 500ms, qPrintable(QStringLiteral("tick %1 ms into its second")
                                              .arg(into.count())));
        QVERIFY(second > previous);
        previous = second;
    }
}

void MainWindowTest::nextTickLandsJustPastTheSecond_data()
{
    QTest::addColumn<int>("microsecondsIntoSecond");
    QTest::newRow("on the second") << 0;
    QTest::newRow("just after it") << 1;
    QTest::newRow("a tick 2 ms late") << 2000;
    QTest::newRow("half way") << 500'000;
    QTest::newRow("just before the next") << 999'999;
}

// untilNextSecond takes the current time as an argument, so fixed times can be used. The tick must
// land after the next whole second and at most 3 ms past it: from 2 ms into a second the delay
// must be over 998 ms and at most 1001 ms, and from exactly on the second it is still over a full
// second.
void MainWindowTest::nextTickLandsJustPastTheSecond()
{
    using namespace std::chrono;
    QFETCH(int, microsecondsIntoSecond);

    const system_clock::time_point second{seconds{1'045'299'584}};
    const auto now = second + microseconds{microsecondsIntoSecond};
    const auto tick = now + MainWindow::untilNextSecond(now);
    QVERIFY(tick > second + 1s);
    QVERIFY(tick <= second + 1s + 3ms);
}

void MainWindowTest::journalFailureIsReportedAndEndsTheProgram()
{
    // A folder where the first backup should be: the main file takes the
    // line, the backups do not.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("stampora.bak")));
    type(QStringLiteral("305"));
    clickButton(QStringLiteral("Command3"));

    QString title;
    QString report;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    // The message box runs a loop of its own inside exec, so it is answered by a timer polling
    // every 20 ms; the timer stops at the first modal QMessageBox it finds and saves what it shows
    // before pressing Return.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        answer.stop();
        title = box->windowTitle();
        report = box->text();
        icon = box->icon();
        modal = box->isModal();
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(20ms);

    // The click happens inside the running loop, so the failure report can end that loop; the
    // program must end with status 1.
    const int status = runEventLoop([this] { clickButton(QStringLiteral("Command5")); });

    QCOMPARE(status, 1);
    QCOMPARE(title, QStringLiteral("stampora10"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(modal);
    // The report must give the error number EISDIR, both backup names and 記録.
    QVERIFY2(report.contains(QString::number(EISDIR)), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("stampora.bak")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("stampora.bak1")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("記録")), qPrintable(report));

    // Nothing on the window changed: it shows what failed to be recorded.
    QCOMPARE(window_->Text1->text(), QStringLiteral("305"));
    QCOMPARE(spoken(window_->Label1), QStringLiteral("305"));
    QCOMPARE(spoken(window_->Label3), QStringLiteral("出勤"));
    QCOMPARE(spoken(window_->Label4), QString());
    // stampora.dat must hold the line, and stampora.bak1 must not exist afterwards.
    QCOMPARE(recordFile("stampora.dat"), line("305", "2003/02/15 08:59", "出勤"));
    QVERIFY(!QFile::exists(QDir(dir_->path()).filePath(QStringLiteral("stampora.bak1"))));
}

// Closing with a stamp still pending ends the loop with status 0 and leaves the folder empty: the
// pending stamp is not written.
void MainWindowTest::closingTheWindowEndsCleanlyAndWritesNothing()
{
    type(QStringLiteral("305"));
    clickButton(QStringLiteral("Command3"));

    const int status = runEventLoop([this] { window_->close(); });

    QCOMPARE(status, 0);
    QVERIFY(!anyRecordFile());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
