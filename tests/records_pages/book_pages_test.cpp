// The attendance book as the workbook's 出勤簿 sheet holds it and as the
// printed page lays it out: the same lines, each with the same texts and
// the same shading, for a month with a legal day off, a night shift and
// flagged rows; the same totals and the same two seals. The sheet is read
// back by openpyxl.
#include "records/base/calendar.h"
#include "records/reading/events.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/workbook.h"
#include "records_pages/book_pages.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

namespace fs = std::filesystem;
namespace rec = stampora::records;
using namespace stampora::pages;
using stampora::testing::line;

namespace {

// November 2026: its Sundays, 11/01, 11/08 ..., are the legal day off.
rec::Timesheet novemberOf(const fs::path& folder)
{
    stampora::testing::writeAll(folder, {
        line("305", "2026/11/01 09:00", "出勤"), line("305", "2026/11/01 12:00", "退勤"),
        line("305", "2026/11/02 22:00", "出勤"), line("305", "2026/11/03 02:00", "外出"),
        line("305", "2026/11/03 02:45", "復帰"), line("305", "2026/11/03 06:30", "退勤"),
        line("305", "2026/11/04 08:00", "出勤"), line("305", "2026/11/04 12:00", "外出"),
        line("305", "2026/11/04 17:00", "退勤"),
        line("305", "2026/11/05 08:00", "出勤"), line("305", "2026/11/05 12:00", "退勤"),
        line("305", "2026/11/05 13:00", "出勤"), line("305", "2026/11/05 18:00", "退勤"),
        line("305", "2026/11/07 21:00", "出勤"), line("305", "2026/11/08 06:00", "退勤"),
        line("305", "2026/11/15 10:00", "復帰"),
        line("A&7", "2026/11/08 08:00", "出勤")});
    rec::NumberTable numbers;
    std::vector<rec::Event> events;
    rec::collectEvents(rec::readFolder(folder, numbers), 0, events);
    return rec::buildTimesheet(std::move(events), std::move(numbers), rec::monthRange(2026, 11), {});
}

} // namespace

class BookPagesTest : public QObject {
    Q_OBJECT

private slots:
    void printedPageAndSheetAgree()
    {
        const stampora::testing::TempDir dir;
        const rec::Timesheet sheet = novemberOf(dir.path());
        const fs::path book = dir / "t.xlsx";
        rec::writeTimesheetXlsx(book, sheet);

        QPdfWriter page(QString::fromStdString((dir / "unused.pdf").string()));
        setUpBookPage(page);
        const BookLayout layout = layBookPages(sheet, page.height() / (page.logicalDpiY() / 25.4));
        QCOMPARE(layout.books.size(), std::size_t{2});

        std::vector<std::string> numbers;
        for (const rec::AttendanceBook& each : layout.books)
            numbers.push_back(each.numberText);
        const std::vector<std::string> names = rec::bookSheetNames(numbers);
        std::vector<std::string> printedAll;
        for (std::size_t b = 0; b < layout.books.size(); ++b) {
            // Every line the book's pages print, as the sheet's reader gives it.
            std::string printed;
            for (const BookPage& at : layout.pages) {
                if (at.book != &layout.books[b])
                    continue;
                for (const rec::BookDay& day : at.days) {
                    for (const std::string& cell : day.texts)
                        printed += cell + "\t";
                    const std::optional<QColor> shade = lineShade(day);
                    if (shade)
                        printed += shade->name().mid(1).toUpper().toStdString();
                    printed += "\n";
                }
            }
            const stampora::testing::ProgramResult read = stampora::testing::runProgram(
                {STAMPORA_PYTHON, STAMPORA_READ_BOOK, book.string(), names[b]});
            QVERIFY2(read.status == 0, read.err.c_str());
            QCOMPARE(QString::fromStdString(read.out), QString::fromStdString(printed));
            printedAll.push_back(printed);

            // The totals the last page prints, 要修正 among them, and the
            // seals' boxes under their heading: on the sheet, each figure
            // under its own header.
            std::string totals;
            for (const rec::BookTotal& total : layout.books[b].totals) {
                std::vector<std::string> pairs;
                for (std::size_t k = 0; k < total.texts.size(); ++k)
                    pairs.push_back(std::string(layout.books[b].totalTitles[k]) + "=" + total.texts[k]);
                std::sort(pairs.begin(), pairs.end());
                for (std::size_t k = 0; k < pairs.size(); ++k)
                    totals += (k == 0 ? "" : "\t") + pairs[k];
                totals += "\n";
            }
            totals += std::string(rec::sealHeading);
            for (const std::string_view box : rec::sealBoxes)
                totals += "\t" + std::string(box);
            totals += "\n";
            const stampora::testing::ProgramResult sheetTotals = stampora::testing::runProgram(
                {STAMPORA_PYTHON, STAMPORA_READ_BOOK, book.string(), names[b], "totals"});
            QVERIFY2(sheetTotals.status == 0, sheetTotals.err.c_str());
            QCOMPARE(QString::fromStdString(sheetTotals.out), QString::fromStdString(totals));
            if (b == 0)
                // 305: the 外出 never ended and the lone 復帰; not the short breaks.
                QVERIFY2(totals.find("\t要修正=2\n") != std::string::npos, totals.c_str());
        }

        // The fixture shows what it is there for.
        const std::string& mine = printedAll[0];
        QVERIFY2(mine.find("2026/11/01\t日\t09:00\t12:00\t") != std::string::npos, mine.c_str());
        QVERIFY2(mine.find("\tF4F4F4\n") != std::string::npos, mine.c_str());
        QVERIFY2(mine.find("\t2026/11/03 06:30\t1\t0:45\t") != std::string::npos, mine.c_str());
        QVERIFY2(mine.find("復帰なし、休憩不足\t\n") != std::string::npos, mine.c_str());
        QVERIFY2(mine.find("出勤なし（復帰 10:00）\tF4F4F4\n") != std::string::npos, mine.c_str());
    }

    // Whoever seals the book sees its corrections, and a month with ten of
    // them still fits its one page.
    void aMonthWithTenCorrectionsFitsItsPage()
    {
        const stampora::testing::TempDir dir;
        rec::Timesheet sheet = novemberOf(dir.path());
        sheet.correctionsFile = true;
        for (int i = 0; i < 10; ++i) {
            rec::Correction c;
            c.line = static_cast<std::uint32_t>(i + 2);
            c.madeAt = "2026-12-01T10:00:00+09:00";
            c.by = "事務 花子";
            c.number = "305";
            c.minute = (*rec::monthRange(2026, 11).from + i) * rec::minutesPerDay + 18 * 60;
            c.kind = stampora::StampKind::ClockOut;
            c.reason = "退勤の押し忘れ（タイムカードの控えで確認）";
            sheet.corrections.push_back({dir.path(), c});
        }
        QPdfWriter pdf(QString::fromStdString((dir / "ten.pdf").string()));
        setUpBookPage(pdf);
        const BookLayout layout = layBookPages(sheet, pdf.height() / (pdf.logicalDpiY() / 25.4));
        QCOMPARE(layout.books[0].corrections.size(), std::size_t{10});
        QCOMPARE(layout.books[0].corrections[0].texts[0], std::string("2026/11/01 18:00"));
        QCOMPARE(layout.books[1].corrections.size(), std::size_t{0});
        QCOMPARE(std::count_if(layout.pages.begin(), layout.pages.end(),
                               [&](const BookPage& at) { return at.book == &layout.books[0]; }),
                 std::ptrdiff_t{1});
        QPainter painter(&pdf);
        QCOMPARE(paintBooks(painter, pdf, sheet), 2);
    }
};

QTEST_MAIN(BookPagesTest)
#include "book_pages_test.moc"
