// A column added to the tables of the outputs, one entry in each, shows in
// every output that table feeds: 明細's in the CSV, on the workbook's 明細
// and in the window's 明細; the book's in the workbook's 出勤簿, in the
// window's 出勤簿 and on the printed page; 集計's on the workbook's 集計, in
// the window's 集計 and under the book's days wherever it says it stands;
// 36協定's on its sheet. The sheet is read back by openpyxl, the page by
// pdftotext.
#include "records/base/calendar.h"
#include "records/reading/events.h"
#include "records/sheets/csv_writer.h"
#include "records/sheets/workbook.h"
#include "records_pages/book_pages.h"
#include "records_ui/sheet_rows.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include <memory>
#include <vector>

using namespace stampora::records_ui;

namespace fs = std::filesystem;
namespace rec = stampora::records;
using stampora::testing::line;

namespace {

// 遅刻: minutes after 09:00 of the shift's clock-in, as a time column
// would add them; blank without a clock-in.
void lateCell(const rec::TimesheetRow& row, rec::Cell& cell)
{
    if (!row.clockIn) {
        cell.clear(rec::CellKind::Duration);
        return;
    }
    const std::int64_t nine = row.date() * rec::minutesPerDay + 9 * 60;
    cell.set(rec::CellKind::Duration, std::max<std::int64_t>(0, *row.clockIn - nine));
}

void detailLate(const rec::DetailLine& line, rec::Cell& cell) { lateCell(line.row, cell); }

void bookLate(const rec::BookLine& line, rec::Cell& cell)
{
    if (line.row != nullptr)
        lateCell(*line.row, cell);
    else
        cell.clear(rec::CellKind::Text);
}

// A month's figure the tables do not have: its worked minutes as a count.
void totalMinutes(const rec::TotalLine& line, rec::Cell& cell)
{
    cell.set(rec::CellKind::Count, line.total.worked);
}

void agreementMark(const rec::AgreementMonth& row, rec::Cell& cell)
{
    cell.setText(rec::CellKind::Text, row.limits ? "記録あり" : "");
}

// Today's table with `added` after its columns.
template <class Row>
std::vector<rec::Column<Row>> withColumn(rec::Columns<Row> today, rec::Column<Row> added)
{
    std::vector<rec::Column<Row>> columns(today.begin(), today.end());
    columns.push_back(added);
    return columns;
}

struct Added {
    std::vector<rec::Column<rec::DetailLine>> detail =
        withColumn(rec::detailColumns(), {"遅刻", detailLate, rec::Align::Right});
    std::vector<rec::Column<rec::BookLine>> days =
        withColumn(rec::bookDayColumns(), {"遅刻", bookLate, rec::Align::Right});
    std::vector<rec::Column<rec::TotalLine>> totals =
        withColumn(rec::totalColumns(), {"勤務分", totalMinutes, rec::Align::Right, 0, "遅刻"});
    std::vector<rec::Column<rec::AgreementMonth>> agreement =
        withColumn(rec::agreementColumns(), {"記録", agreementMark});

    rec::SheetTables tables() const
    {
        rec::SheetTables out;
        out.detail = detail;
        out.bookDays = days;
        out.totals = totals;
        out.agreement = agreement;
        return out;
    }
};

// One employee, in late at 09:30 on 11/02 and on time on 11/04.
Reading readingOf(const fs::path& folder)
{
    stampora::testing::writeAll(folder, {
        line("7", "2026/11/02 09:30", "出勤"), line("7", "2026/11/02 18:00", "退勤"),
        line("7", "2026/11/04 08:50", "出勤"), line("7", "2026/11/04 17:00", "退勤")});
    rec::NumberTable numbers;
    std::vector<rec::Event> events;
    rec::collectEvents(rec::readFolder(folder, numbers), 0, events);
    auto reading = std::make_shared<rec::TimesheetReading>();
    reading->sheet =
        rec::buildTimesheet(std::move(events), std::move(numbers), rec::monthRange(2026, 11), {});
    return reading;
}

QString cell(const TextModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

QString title(const TextModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool right(const TextModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::TextAlignmentRole).value<Qt::Alignment>()
        & Qt::AlignRight;
}

} // namespace

class AddedColumnTest : public QObject {
    Q_OBJECT

private slots:
    void csvAndWorkbook()
    {
        const stampora::testing::TempDir dir;
        const Reading reading = readingOf(dir.path());
        const rec::Timesheet& sheet = *reading->sheet;
        const Added added;

        const std::string csv = rec::timesheetCsv(sheet.rows, sheet.numbers, sheet.staff,
                                                  rec::CsvEncoding::Utf8, added.detail);
        QVERIFY2(csv.find(",注意,遅刻\r\n") != std::string::npos, csv.c_str());
        QVERIFY2(csv.find(",0:30\r\n") != std::string::npos, csv.c_str());
        QVERIFY2(csv.find(",0:00\r\n") != std::string::npos, csv.c_str());

        const fs::path book = dir / "t.xlsx";
        rec::writeTimesheetXlsx(book, sheet, added.tables());
        const stampora::testing::ProgramResult read =
            stampora::testing::runProgram({STAMPORA_PYTHON, STAMPORA_READ_XLSX, book.string()});
        QCOMPARE(read.status, 0);
        // 集計's header row is its fourth; 36協定's too, its rows from April,
        // the agreement year's first month, November the twelfth. On the
        // book, the days' header is the third, 11/02 the fifth row, and the
        // 合計's header and its month below the 30 days and a blank row.
        for (const char* expected :
             {"明細\tM1\ttext 遅刻 [General]", "明細\tM2\tduration 30min [[h]:mm]",
              "明細\tM3\tduration 0min [[h]:mm]", "集計\tQ4\ttext 勤務分 [General]",
              "集計\tQ5\tnumber 1000 [General]", "36協定\tJ4\ttext 記録 [General]",
              "36協定\tJ12\ttext 記録あり [General]", "7\tL3\ttext 遅刻 [General]",
              "7\tL5\tduration 30min [[h]:mm]", "7\tL36\ttext 勤務分 [General]",
              "7\tL37\tnumber 1000 [General]"})
            QVERIFY2(read.out.find(std::string(expected) + "\n") != std::string::npos,
                     (std::string(expected) + "\n" + read.out).c_str());
    }

    void windowModels()
    {
        const stampora::testing::TempDir dir;
        const Reading reading = readingOf(dir.path());
        const Added added;

        DetailRows detailRows(added.detail);
        TextModel detail(detailRows);
        detail.change([&] { detailRows.show(reading); });
        QCOMPARE(detail.columnCount(), 13);
        QCOMPARE(title(detail, 12), QStringLiteral("遅刻"));
        QCOMPARE(cell(detail, 0, 12), QStringLiteral("0:30"));
        QVERIFY(right(detail, 0, 12));

        TotalRows totalRows(added.totals);
        TextModel totals(totalRows);
        totals.change([&] { totalRows.show(reading); });
        QCOMPARE(title(totals, 16), QStringLiteral("勤務分"));
        QCOMPARE(cell(totals, 0, 16), QStringLiteral("1000"));
        QVERIFY(right(totals, 0, 16));

        BookRows bookRows(added.days);
        TextModel days(bookRows);
        days.change([&] { bookRows.show(reading, reading->sheet->people.front()); });
        QCOMPARE(title(days, 11), QStringLiteral("遅刻"));
        QCOMPARE(cell(days, 1, 11), QStringLiteral("0:30"));
        QCOMPARE(cell(days, 0, 11), QString());

        BookTotalRows bookTotalRows(added.tables());
        TextModel bookTotals(bookTotalRows);
        bookTotals.change([&] { bookTotalRows.show(reading, reading->sheet->people.front()); });
        QCOMPARE(title(bookTotals, 9), QStringLiteral("勤務分"));
        QCOMPARE(cell(bookTotals, 0, 9), QStringLiteral("1000"));
    }

    void printedPage()
    {
        const stampora::testing::TempDir dir;
        const Reading reading = readingOf(dir.path());
        const Added added;
        const fs::path pdf = dir / "book.pdf";
        {
            QPdfWriter writer(QString::fromStdString(pdf.string()));
            writer.setResolution(300);
            stampora::pages::setUpBookPage(writer);
            QPainter painter(&writer);
            QCOMPARE(stampora::pages::paintBooks(painter, writer, *reading->sheet, std::nullopt, added.tables()), 1);
        }
        const stampora::testing::ProgramResult text =
            stampora::testing::runProgram({"pdftotext", "-layout", pdf.string(), "-"});
        if (text.status == 127)
            QSKIP("pdftotext is not installed");
        QCOMPARE(text.status, 0);
        for (const char* expected : {"遅刻", "0:30", "勤務分", "1000"})
            QVERIFY2(text.out.find(expected) != std::string::npos, (std::string(expected) + "\n" + text.out).c_str());
    }
};

QTEST_MAIN(AddedColumnTest)
#include "added_column_test.moc"
