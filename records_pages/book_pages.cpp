/*
 * Lays out and paints A4 portrait attendance books (出勤簿), one employee after another. layBookPages
 * builds each book and splits its days into pages with pageLines, which chooses the tallest row
 * height that fits everything on one page or else falls back to the shortest height over several
 * pages. paintBooks walks that page list, painting the heading, the day table, the totals,
 * corrections and seal boxes on each book's last page, and a footer. saveBooksPdf paints into a
 * memory buffer through QPdfWriter and writes the bytes through ReplacingFile, committing at the
 * end; firstPageOf repeats the layout to find an employee's first page.
 */
#include "records_pages/book_pages.h"

#include "records/sheets/cell_texts.h"
#include "records/base/output_file.h"
#include "records/sheets/table_shades.h"
#include "records_pages/page_table.h"
#include "records_pages/qt_text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace stampora::pages {

namespace rec = stampora::records;

namespace {

// Applied to all four sides by setUpBookPage.
constexpr double marginMm = 12.0;

// These accessors are handed to Table as the cell getters for each row type.
const std::vector<std::string>& dayCells(const rec::BookDay& day) { return day.texts; }

const std::vector<std::string>& totalCells(const rec::BookTotal& total) { return total.texts; }

const std::vector<std::string>& correctionCells(const rec::BookCorrection& correction)
{
    return correction.texts;
}

// The heights of a page's parts, in millimetres.
constexpr double titleMm = 24.0;
constexpr double footerMm = 7.0;
constexpr double sealMm = 28.0;
constexpr double sealBoxMm = 24.0; // the width of each seal's box
constexpr double longestRowMm = 6.0;
constexpr double shortestRowMm = 4.2;

// The totals, and the corrections under them (their label and header, or
// the line that says there are none).
double totalsMm(const rec::AttendanceBook& book, double rowMm)
{
    // A 4 mm gap, the header row and one row per total; corrections add a 2 mm gap, a label row, a
    // header row and at least one row for the "none" line. With rowMm 5, three totals and two
    // corrections: 4 + 5×4 = 24, then 24 + 2 + 5×4 = 46.
    const double totals = 4.0 + rowMm * static_cast<double>(book.totals.size() + 1);
    if (!book.showsCorrections)
        return totals;
    return totals + 2.0 + rowMm * static_cast<double>(2 + std::max<std::size_t>(book.corrections.size(), 1));
}

// How many lines of days go on each page of one employee.
std::vector<std::size_t> pageLines(const rec::AttendanceBook& book, double heightMm, double& rowMm)
{
    const double body = heightMm - titleMm - footerMm;
    const std::size_t lines = book.days.size();
    // Everything on one page, the rows as tall as fits.
    for (rowMm = longestRowMm; rowMm >= shortestRowMm - 1e-9; rowMm -= 0.1) {
        if (rowMm * static_cast<double>(lines + 1) + totalsMm(book, rowMm) + sealMm <= body)
            return {lines};
    }
    rowMm = shortestRowMm;
    std::vector<std::size_t> pages;
    // The header row takes one line of each page: a 242 mm body at 4.2 mm gives floor(57.6) − 1 =
    // 56 days a page.
    const auto perPage = static_cast<std::size_t>(body / rowMm) - 1;
    std::size_t left = lines;
    while (left > 0) {
        const std::size_t here = std::min(left, perPage);
        pages.push_back(here);
        left -= here;
    }
    // The totals and the seal need room below the last page's days.
    const double lastMm = rowMm * static_cast<double>(pages.back() + 1);
    // When the last page's days leave no room, a page with no days is added to hold the totals and
    // the seal boxes alone.
    if (lastMm + totalsMm(book, rowMm) + sealMm > body)
        pages.push_back(0);
    return pages;
}

// The page's title, number, period and settings above its days.
// The 氏名 after the number, when the 社員名簿 has one.
QString named(const rec::AttendanceBook& book)
{
    return book.name.empty() ? QString() : QStringLiteral("　") + text(book.name);
}

void paintHeading(Page& page, const BookPage& at)
{
    const double width = page.widthMm();
    // The heading fills the 24 mm title band: the title and number in 0–10 mm, the period in 12–17
    // mm and the settings in 17.5–22 mm.
    page.write(page.rect(0, 0, width / 2, 10),
               at.continued ? QStringLiteral("出勤簿（続き）") : QStringLiteral("出勤簿"),
               page.font(18, true), Qt::AlignLeft | Qt::AlignVCenter);
    page.write(page.rect(width / 2, 0, width / 2, 10),
               QStringLiteral("社員番号　") + text(at.book->numberText) + named(*at.book),
               page.font(14, true),
               Qt::AlignRight | Qt::AlignVCenter);
    page.write(page.rect(0, 12, width, 5), QStringLiteral("期間　") + text(at.book->period),
               page.font(10), Qt::AlignLeft | Qt::AlignVCenter);
    page.write(page.rect(0, 17.5, width, 4.5), QStringLiteral("設定　") + text(at.book->settings),
               page.font(8), Qt::AlignLeft | Qt::AlignVCenter);
}

// The book's corrections under its totals, for whoever seals it to see.
void paintCorrections(Page& page, QPaintDevice* device, const BookPage& at, double y,
                      const QFont& cellFont)
{
    const double width = page.widthMm();
    page.write(page.rect(0, y, 20, at.rowMm), QStringLiteral("打刻修正"),
               page.font(cellFont.pointSizeF(), true), Qt::AlignLeft | Qt::AlignVCenter);
    y += at.rowMm;
    if (at.book->corrections.empty()) {
        page.write(page.rect(20, y, width - 20, at.rowMm), text(rec::noCorrectionsText), cellFont,
                   Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    // Texts, on the left as the workbook's are.
    const Table<rec::BookCorrection> corrections{
        at.book->correctionTitles, at.book->corrections, correctionCells,
        std::vector<bool>(at.book->correctionTitles.size(), false)};
    // Beside the seals' boxes, bottom right.
    const auto widths = columnWidths(page, device, cellFont, corrections,
                                     width - 20 - sealBoxMm * static_cast<double>(rec::sealBoxes.size()) - 4,
                                     false);
    drawTable(page, 20, y, at.rowMm, cellFont, widths, corrections);
}

// The boxes for the seals that confirm the book, bottom right: the
// heading over them, each box under its name.

void paintSeals(Page& page, double width)
{
    // The boxes sit within the seal band above the footer: a 4.5 mm heading, a 4.5 mm label and a
    // 17 mm box make 26 mm under a 2 mm gap.
    const double sealTop = page.heightMm() - footerMm - sealMm + 2;
    const auto boxes = static_cast<double>(rec::sealBoxes.size());
    const double left = width - sealBoxMm * boxes;
    page.painter().setPen(QPen(Qt::black, page.px(0.2)));
    const QRectF heading = page.rect(left, sealTop, sealBoxMm * boxes, 4.5);
    page.painter().drawRect(heading);
    page.write(heading, text(rec::sealHeading), page.font(8), Qt::AlignCenter);
    for (std::size_t k = 0; k < rec::sealBoxes.size(); ++k) {
        const double x = left + sealBoxMm * static_cast<double>(k);
        const QRectF label = page.rect(x, sealTop + 4.5, sealBoxMm, 4.5);
        page.painter().setPen(QPen(Qt::black, page.px(0.2)));
        page.painter().drawRect(label);
        page.painter().drawRect(page.rect(x, sealTop + 9.0, sealBoxMm, 17.0));
        page.write(label, text(rec::sealBoxes[k]), page.font(8), Qt::AlignCenter);
    }
}

// The 合計 table under the last page's days, and the box for the seal of
// whoever confirms the book, bottom right.
void paintTotals(Page& page, QPaintDevice* device, const BookPage& at, double y, const QFont& cellFont)
{
    const double width = page.widthMm();
    // A 4 mm gap separates the days from the 合計 label; the table starts 20 mm in, beside the
    // label.
    y += 4.0;
    page.write(page.rect(0, y, 20, at.rowMm), QStringLiteral("合計"),
               page.font(cellFont.pointSizeF(), true), Qt::AlignLeft | Qt::AlignVCenter);
    const Table<rec::BookTotal> totals{at.book->totalTitles, at.book->totals, totalCells,
                                       rightColumns(at.book->tables.totals, true)};
    const auto widths = columnWidths(page, device, cellFont, totals, width - 20, false);
    // drawTable returns the y under the table, so the corrections start 2 mm below it.
    y = drawTable(page, 20, y, at.rowMm, cellFont, widths, totals);
    if (at.book->showsCorrections)
        paintCorrections(page, device, at, y + 2.0, cellFont);
    // Painted on every last page, whether or not corrections are shown.
    paintSeals(page, width);
}

} // namespace

BookLayout layBookPages(const rec::Timesheet& sheet, double heightMm, std::optional<std::uint32_t> only,
                        const rec::SheetTables& tables)
{
    BookLayout layout;
    // With `only`, the layout holds just that employee's book.
    if (only)
        layout.books.push_back(rec::attendanceBookOf(sheet, *only, tables));
    else
        layout.books = rec::attendanceBooks(sheet, tables);
    // The page entries point into layout.books, which is filled completely before this loop, and
    // moving the vector on return keeps its elements in place.
    for (const rec::AttendanceBook& book : layout.books) {
        double rowMm = longestRowMm;
        const std::vector<std::size_t> counts = pageLines(book, heightMm, rowMm);
        std::size_t first = 0;
        for (std::size_t p = 0; p < counts.size(); ++p) {
            // Pages after a book's first are marked as continued, and the book's final page is
            // marked last so it gets the totals.
            layout.pages.push_back({&book, std::span(book.days).subspan(first, counts[p]), p > 0,
                                    p + 1 == counts.size(), rowMm});
            first += counts[p];
        }
    }
    return layout;
}

std::optional<QColor> lineShade(const rec::BookDay& day)
{
    // Rows of days off are shaded with dayOffShade; other rows get no shade.
    if (day.dayOff)
        return QColor::fromRgb(rec::dayOffShade);
    return std::nullopt;
}

void setUpBookPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                     QPageLayout::Millimeter));
}

int paintBooks(QPainter& painter, QPagedPaintDevice& device, const rec::Timesheet& sheet,
               std::optional<std::uint32_t> only, const rec::SheetTables& tables)
{
    Page page(painter, device);
    const BookLayout layout = layBookPages(sheet, page.heightMm(), only, tables);
    const double width = page.widthMm();
    const rec::AttendanceBook* book = nullptr;
    std::vector<std::string_view> titles;
    std::vector<double> widths;
    int pageNumber = 0;
    for (const BookPage& at : layout.pages) {
        // The font follows the row height within 6.5–8.5 pt: 5.0 mm gives 7.25 pt, 6.0 mm is
        // capped at 8.5 and 4.2 mm is raised to 6.5.
        const double points = std::clamp(at.rowMm * 1.45, 6.5, 8.5);
        const QFont cellFont = page.font(points);
        // The columns fit the whole book's texts, alike on each of its pages.
        if (at.book != book) {
            book = at.book;
            titles = rec::columnTitles(book->tables.bookDays);
            const Table<rec::BookDay> all{titles, book->days, dayCells, {}, lineShade};
            widths = columnWidths(page, &device, cellFont, all, width, true);
        }
        // A new page is started before each page except the first, since the device already has
        // one open.
        if (pageNumber > 0)
            device.newPage();
        ++pageNumber;
        paintHeading(page, at);
        double y = titleMm;
        // A page without days (totals only) skips the table, and its totals start right under the
        // title.
        if (!at.days.empty()) {
            const Table<rec::BookDay> days{titles, at.days, dayCells,
                                           rightColumns(book->tables.bookDays), lineShade};
            y = drawTable(page, 0, y, at.rowMm, cellFont, widths, days);
        }
        if (at.last)
            paintTotals(page, &device, at, y, cellFont);
        const QString number = text(at.book->numberText) + named(*at.book);
        page.write(page.rect(0, page.heightMm() - 5, width, 5),
                   QStringLiteral("勤務表　出勤簿　社員番号 %1").arg(number), page.font(7),
                   Qt::AlignLeft | Qt::AlignVCenter);
        // Pages are numbered across the whole document, all books together, with the total after
        // the slash.
        page.write(page.rect(0, page.heightMm() - 5, width, 5),
                   QStringLiteral("%1 / %2").arg(pageNumber).arg(layout.pages.size()), page.font(7),
                   Qt::AlignRight | Qt::AlignVCenter);
    }
    // The count of pages painted, which equals layout.pages.size().
    return pageNumber;
}

int firstPageOf(QPagedPaintDevice& device, const rec::Timesheet& sheet, std::uint32_t number)
{
    // The page height in millimetres is the device's pixels divided by pixels per millimetre: at
    // 300 dpi, 300 / 25.4 ≈ 11.81.
    const BookLayout layout = layBookPages(sheet, device.height() / (device.logicalDpiY() / 25.4));
    // Page numbers start at 1; an employee without a book falls back to page 1.
    for (std::size_t p = 0; p < layout.pages.size(); ++p)
        if (layout.pages[p].book->number == number)
            return static_cast<int>(p) + 1;
    return 1;
}

void saveBooksPdf(const rec::Timesheet& sheet, const std::filesystem::path& file,
                  const std::vector<std::filesystem::path>& folders, std::optional<std::uint32_t> only)
{
    // With no one in the period, the command stops before any file is touched.
    if (sheet.people.empty())
        throw std::runtime_error(file.string() + ": 期間に記録のある社員がいないため、出勤簿がありません");
    rec::refuseRecordFile(file, folders);
    rec::ReplacingFile out(file);
    // Drawn into memory first, then written through the output file, which
    // reports a full disk or a file-size limit with the file's name.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("出勤簿"));
        writer.setCreator(QCoreApplication::applicationName());
        writer.setResolution(300);
        setUpBookPage(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error(file.string() + ": PDF を作れません");
        paintBooks(painter, writer, sheet, only);
        painter.end();
    }
    out.write(std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())));
    // The file is committed only after painting and writing have both succeeded.
    out.commit();
}

} // namespace stampora::pages
