// 印刷 and PDF に保存 from the keyboard, offscreen, on the sample month
// (books of 0007, 12, 305 and 4120, one page each): the preview opens at
// the employee on screen, Ctrl+P prints from it and Escape closes it; the
// books of everyone or of the employee on screen only, read back from the
// PDF by pdfinfo and pdftotext.
#include "tests/support/run_program.h"
#include "tests/records_ui/window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>

namespace fs = std::filesystem;
using namespace stampora::testing;

namespace {

struct PdfText {
    int pages = 0;
    QString text;
};

PdfText readPdf(const fs::path& pdf)
{
    const ProgramResult info = runProgram({"pdfinfo", pdf.string()});
    const ProgramResult text = runProgram({"pdftotext", "-layout", pdf.string(), "-"});
    PdfText read;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    read.pages = pages.match(QString::fromStdString(info.out)).captured(1).toInt();
    read.text = QString::fromStdString(text.out);
    return read;
}

} // namespace

class BookPrintingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    fs::path clock_;

private slots:
    void initTestCase()
    {
        keepSettingsApart();
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo is missing (package poppler-utils; scripts/setup installs it)");
    }

    void init()
    {
        QSettings().clear();
        dir_ = std::make_unique<TempDir>();
        clock_ = *dir_ / "clock";
        fs::create_directory(clock_);
        writeSampleMonth(clock_, 2026, 11, true);
    }

    void cleanup() { dir_.reset(); }

    // The preview opens at 305's page, its print button has the focus,
    // Ctrl+P asks the printer (answered with a PDF file) and prints every
    // book.
    void previewOpensAtTheEmployeeOnScreenAndCtrlPPrints()
    {
        auto window = openWindow({clock_});
        window->showBookOf(QStringLiteral("305"));
        const fs::path pdf = *dir_ / "printed.pdf";
        int page = 0;
        int pages = 0;
        bool printFocused = false;
        bool numberShown = false;
        bool asked = false;
        whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            auto* view = preview->findChild<QPrintPreviewWidget*>();
            QTest::qWait(200);
            page = view->currentPage();
            // The dialog's own page number says so too.
            for (const QLineEdit* edit : preview->findChildren<QLineEdit*>())
                if (edit->text() == QLatin1String("3"))
                    numberShown = true;
            pages = view->pageCount();
            auto* button = preview->findChild<QToolButton*>(QStringLiteral("printButton"));
            printFocused = button != nullptr && button->hasFocus();
            whenModal<QPrintDialog>(
                [&](QPrintDialog* printer) {
                    printer->printer()->setOutputFormat(QPrinter::PdfFormat);
                    printer->printer()->setOutputFileName(QString::fromStdString(pdf.string()));
                    printer->done(QDialog::Accepted);
                },
                &asked);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            if (preview->isVisible()) // Ctrl+P did nothing: the test goes on
                preview->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pages, 4);
        QCOMPARE(page, 3);
        QVERIFY(numberShown);
        QVERIFY(printFocused);
        QVERIFY(asked);
        const PdfText printed = readPdf(pdf);
        QCOMPARE(printed.pages, 4);
        const QStringList sheets = printed.text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), 4);
        QVERIFY2(sheets[2].contains(QRegularExpression(QStringLiteral("社員番号\\s+305\\n"))), qPrintable(sheets[2]));
    }

    void escapeClosesThePreview()
    {
        auto window = openWindow({clock_});
        bool closed = false;
        whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            QTest::qWait(100);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = !preview->isVisible();
            if (!closed)
                preview->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(closed);
    }

    // With 表示中の社員だけ chosen, the preview and the PDF hold the book of
    // the 出勤簿 tab's employee alone, the PDF named after them.
    void theEmployeeOnScreenAlone()
    {
        auto window = openWindow({clock_});
        window->showBookOf(QStringLiteral("12"));
        auto* scope = windowPart<QComboBox>(*window, "printScope");
        QCOMPARE(scope->itemText(1), QStringLiteral("対象: 社員 12 だけ"));
        scope->setFocus();
        QTest::keyClick(scope, Qt::Key_Down); // the keyboard's way to choose
        QCOMPARE(scope->currentIndex(), 1);

        int pages = 0;
        whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            QTest::qWait(100);
            pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            preview->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pages, 1);
        // The offscreen platform gives the focus back to no window by itself.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        const fs::path pdf = *dir_ / "one.pdf";
        QString suggested;
        window->setAskPath([&](const QString&, const QString& name, const QStringList&, QString*) {
            suggested = name;
            return QString::fromStdString(pdf.string());
        });
        QSignalSpy saved(window.get(), &TimesheetWindow::saved);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(saved.wait(20000));
        QCOMPARE(suggested, QStringLiteral("出勤簿_2026-11_12.pdf"));
        const PdfText one = readPdf(pdf);
        QCOMPARE(one.pages, 1);
        QVERIFY2(one.text.contains(QRegularExpression(QStringLiteral("社員番号\\s+12\\n"))), qPrintable(one.text));
        for (const char* other : {"0007", "305", "4120"})
            QVERIFY2(!one.text.contains(QRegularExpression(QStringLiteral("社員番号\\s+") + QLatin1String(other))),
                     other);

        // Back to everyone: the four books again.
        QTest::keyClick(scope, Qt::Key_Up);
        QCOMPARE(scope->currentIndex(), 0);
        QSignalSpy failed(window.get(), &TimesheetWindow::saveFailed);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(saved.wait(20000), failed.isEmpty() ? "" : qPrintable(failed.front().front().toString()));
        QCOMPARE(suggested, QStringLiteral("出勤簿_2026-11.pdf"));
        QCOMPARE(readPdf(pdf).pages, 4);
    }
};

QTEST_MAIN(BookPrintingTest)
#include "book_printing_test.moc"
