// The records window is Japanese whatever the machine's locale: run under
// LANG=C.UTF-8 (ctest sets it), as on many installed machines. The month
// and weekday names of the calendar, Qt's message box buttons and the
// labels of Qt's own file dialog, as the program sets them up.
#include "records_ui/japanese_texts.h"
#include "tests/records_ui/window_fixture.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace stampora::records_ui;

namespace fs = std::filesystem;
using namespace stampora::testing;

class JapaneseTextsTest : public QObject {
    Q_OBJECT

public:
    explicit JapaneseTextsTest(bool translated) : translated_(translated) {}

private:
    bool translated_ = false;

private slots:
    void initTestCase()
    {
        keepSettingsApart();
        // What the test is about: a machine that is not set up in Japanese.
        QVERIFY2(QLocale::system().language() != QLocale::Japanese, "run it under LANG=C.UTF-8");
        QVERIFY2(translated_, "qtbase_ja.qm (qt6-translations-l10n) was not loaded");
    }

    void datesAndTheCalendar()
    {
        QCOMPARE(QLocale().toString(QDate(2026, 12, 7), QStringLiteral("MMMM dddd")), QStringLiteral("12月 月曜日"));
        TempDir dir;
        const fs::path clock = dir / "clock";
        fs::create_directory(clock);
        writeSampleMonth(clock, 2026, 11, false);
        auto window = openWindow({clock});
        QCalendarWidget* calendar = windowPart<QDateEdit>(*window, "from")->calendarWidget();
        QVERIFY(calendar != nullptr);
        calendar->setCurrentPage(2026, 12);
        QCOMPARE(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(),
                 QStringLiteral("12月"));
        // The first row of the calendar's table: the weekdays, from Sunday
        // as a Japanese calendar has them.
        const QAbstractItemModel* days =
            calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->model();
        QStringList weekdays;
        for (int c = 0; c < days->columnCount(); ++c)
            weekdays << days->index(0, c).data().toString();
        weekdays.removeAll(QString());
        QCOMPARE(weekdays, QStringList({"日", "月", "火", "水", "木", "金", "土"}));
    }

    void messageBoxButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QStringLiteral("よろしいですか"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("はい(Y)"));
    }

    void fileDialogLabels()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Excel に保存"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            labels << button->text();
        dialog.reject();
        for (const char* japanese : {"ファイル名(&N):", "ファイルの種類:", "保存(&S)", "キャンセル"})
            QVERIFY2(labels.contains(QString::fromUtf8(japanese)), qPrintable(labels.join(u'|')));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    JapaneseTextsTest test(speakJapanese(app));
    return QTest::qExec(&test, argc, argv);
}

#include "japanese_texts_test.moc"
