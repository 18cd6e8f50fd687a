/*
 * Builds each employee's attendance book from a timesheet, lays it out on A4 pages and draws it
 * with Qt, or writes it as a PDF. books turns the sheet into per-employee texts: the day lines, a
 * parallel legal-day-off flag for each line, and the month totals without their first column.
 * pageLines picks a row height and splits the day lines over pages. paintBooks lays out every
 * employee before drawing anything, then draws each page's header, day table, totals, seal box and
 * footer. saveBooksPdf paints into memory through QPdfWriter after setUpBookPage has set A4 and
 * its margins, then hands the bytes to a replacing output file.
 */
#include "records_ui/book_pages.h"

#include "records/output_file.h"
#include "records/sheets.h"

#include <QBuffer>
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

namespace rec = stampora::records;

namespace {

// Both overloads read the bytes as UTF-8: the std::string one serves the table cells, the
// string_view one the headers, so one generic cell loop takes either.
QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Set on all four sides by setUpBookPage; Page's coordinates start at 0 inside these margins.
constexpr double marginMm = 12.0;

// The 合計 table under the days: 集計's columns without the number.
constexpr std::size_t totalColumns = rec::totalHeaders.size() - 1;

// Lengths in millimetres on the page, turned into the device's pixels.
class Page {
public:
    // One scale serves both axes, taken from the vertical DPI: at the 300 dpi set for the PDF,
    // perMm_ is 300 / 25.4 ≈ 11.81 pixels per millimetre.
    Page(QPainter& painter, QPagedPaintDevice& device)
        : painter_(painter),
          perMm_(device.logicalDpiY() / 25.4),
          area_(0, 0, device.width(), device.height())
    {
    }

    double px(double mm) const { return mm * perMm_; }
    double widthMm() const { return area_.width() / perMm_; }
    double heightMm() const { return area_.height() / perMm_; }
    QRectF rect(double x, double y, double w, double h) const { return {px(x), px(y), px(w), px(h)}; }
    QPainter& painter() { return painter_; }

    // The SansSerif hint lets Qt pick another sans-serif family when IPAGothic is not installed.
    QFont font(double points, bool bold = false) const
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    // The font is set on every call, because cells and headings are written in different fonts in
    // turn.
    void write(const QRectF& box, const QString& s, const QFont& font, int flags)
    {
        painter_.setFont(font);
        const QFontMetricsF metrics(font, painter_.device());
        // Never past its box: a text too long is cut with an ellipsis.
        painter_.drawText(box, flags | Qt::TextSingleLine,
                          metrics.elidedText(s, Qt::ElideRight, box.width()));
    }

private:
    QPainter& painter_;
    double perMm_ = 1.0;
    QRectF area_;
};

// A table's columns: each as wide as its widest text, all shrunk together
// when they would not fit the page.
template <std::size_t N>
std::array<double, N> columnWidths(const Page& page, QPaintDevice* device, const QFont& font,
                                   const std::array<std::string_view, N>& headers,
                                   const std::vector<std::array<std::string, N>>& rows,
                                   double widthMm, bool fill)
{
    const QFontMetricsF metrics(font, device);
    // Leaves room for drawTable's 1 mm inner padding on each side of a cell, plus the rule.
    const double padMm = 3.0;
    std::array<double, N> widths{};
    for (std::size_t c = 0; c < N; ++c)
        widths[c] = metrics.horizontalAdvance(text(headers[c]));
    for (const auto& row : rows)
        for (std::size_t c = 0; c < N; ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(text(row[c])));
    double total = 0;
    for (double& w : widths) {
        w = w / page.px(1.0) + padMm;
        total += w;
    }
    // Example: columns summing to 248 mm on a 186 mm width are each scaled by 186 / 248 = 0.75.
    // When they sum to 100 mm and fill is set, the last column gains the other 86 mm.
    if (total > widthMm) {
        for (double& w : widths)
            w *= widthMm / total;
    } else if (fill) {
        // The room left goes to the last column (注意).
        widths[N - 1] += widthMm - total;
    }
    return widths;
}

// Rows of a table with a header row: a grid, the header shaded, each cell
// padded, figures on the right.
template <std::size_t N>
double drawTable(Page& page, double x, double y, double rowMm, const QFont& font,
                 const std::array<double, N>& widths, const std::array<std::string_view, N>& headers,
                 const std::vector<std::array<std::string, N>>& rows, std::size_t firstFigure,
                 std::size_t lastFigure, const std::vector<bool>& shaded = {})
{
    QPainter& p = page.painter();
    // cells is either the header array of string_views or a row of std::strings. The header grey
    // (232) is darker than a day-off line's (244).
    const auto line = [&](double top, const auto& cells, bool header, bool shade) {
        double left = x;
        for (std::size_t c = 0; c < N; ++c) {
            const QRectF cell = page.rect(left, top, widths[c], rowMm);
            if (header)
                p.fillRect(cell, QColor(232, 232, 232));
            else if (shade)
                p.fillRect(cell, QColor(244, 244, 244));
            p.setPen(QPen(Qt::black, page.px(0.15)));
            p.drawRect(cell);
            // Only body cells in columns firstFigure to lastFigure, both inclusive, are
            // right-aligned; header cells are always centred.
            const bool right = !header && c >= firstFigure && c <= lastFigure;
            page.write(cell.adjusted(page.px(1.0), 0, -page.px(1.0), 0), text(cells[c]), font,
                       (header ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft)
                           | Qt::AlignVCenter);
            left += widths[c];
        }
    };
    QFont bold = font;
    bold.setBold(true);
    line(y, headers, true, false);
    y += rowMm;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A shaded vector shorter than rows leaves the remaining lines plain, so the empty default
        // shades nothing.
        line(y, rows[r], false, r < shaded.size() && shaded[r]);
        y += rowMm;
    }
    return y;
}

// lines and dayOff share indices: dayOff[i] says whether lines[i] is shaded. totals hold each
// month's texts without the first column.
struct EmployeeBook {
    QString number;
    std::vector<std::array<std::string, rec::bookHeaders.size()>> lines;
    std::vector<bool> dayOff;   // the legal day off, shaded
    std::vector<std::array<std::string, totalColumns>> totals;
};

std::vector<EmployeeBook> books(const rec::Timesheet& sheet)
{
    std::vector<EmployeeBook> out;
    // Without days there are no books, so paintBooks then draws no page and returns 0.
    if (!sheet.days)
        return out;
    for (const std::uint32_t number : rec::numbersWithRows(sheet.rows)) {
        EmployeeBook book;
        book.number = text(sheet.numbers.text(number));
        for (const rec::BookLine& line : rec::attendanceBook(sheet.rows, number, *sheet.days)) {
            book.lines.push_back(rec::bookTexts(line));
            // True only when the settings name a legal day off and this day falls on that weekday.
            book.dayOff.push_back(sheet.settings.legalHoliday
                                  && rec::weekdayOf(line.day) == *sheet.settings.legalHoliday);
        }
        for (const rec::MonthTotal& total : rec::totalsOf(sheet.totals, number)) {
            const std::array<std::string, rec::totalHeaders.size()> all =
                rec::totalTexts(total, sheet.numbers);
            std::array<std::string, totalColumns> texts;
            // Column 0 is dropped, leaving totalColumns texts to match the headers that paintBooks
            // trims the same way.
            std::copy(all.begin() + 1, all.end(), texts.begin());
            book.totals.push_back(texts);
        }
        out.push_back(std::move(book));
    }
    return out;
}

// The heights of a page's parts, in millimetres.
constexpr double titleMm = 24.0;
// The footer band holds the 5 mm footer line at the page's bottom; row heights range between the
// two limits below.
constexpr double footerMm = 7.0;
constexpr double sealMm = 28.0;
constexpr double longestRowMm = 6.0;
constexpr double shortestRowMm = 4.2;

// A 4 mm gap, one header row and one row per month: two months at 5 mm come to 4 + 3 × 5 = 19 mm.
double totalsMm(const EmployeeBook& book, double rowMm)
{
    return 4.0 + rowMm * static_cast<double>(book.totals.size() + 1);
}

// How many lines of days go on each page of one employee.
std::vector<std::size_t> pageLines(const EmployeeBook& book, double heightMm, double& rowMm)
{
    // The height left for the day table, the totals and the seal between the title and the footer.
    const double body = heightMm - titleMm - footerMm;
    const std::size_t lines = book.lines.size();
    // Everything on one page, the rows as tall as fits.
    for (rowMm = longestRowMm; rowMm >= shortestRowMm - 1e-9; rowMm -= 0.1) {
        if (rowMm * static_cast<double>(lines + 1) + totalsMm(book, rowMm) + sealMm <= body)
            return {lines};
    }
    rowMm = shortestRowMm;
    std::vector<std::size_t> pages;
    // The header row is taken from each page: 242 / 4.2 = 57.6 rounds down to 57, less 1 gives 56
    // day lines a page.
    const auto perPage = static_cast<std::size_t>(body / rowMm) - 1;
    std::size_t left = lines;
    while (left > 0) {
        const std::size_t here = std::min(left, perPage);
        pages.push_back(here);
        left -= here;
    }
    // The totals and the seal need room below the last page's days.
    const double lastMm = rowMm * static_cast<double>(pages.back() + 1);
    // When the last page's days leave no room, a page with 0 lines is added; paintBooks skips its
    // table and draws only the totals and the seal.
    if (lastMm + totalsMm(book, rowMm) + sealMm > body)
        pages.push_back(0);
    return pages;
}

} // namespace

void setUpBookPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                     QPageLayout::Millimeter));
}

int paintBooks(QPainter& painter, QPagedPaintDevice& device, const rec::Timesheet& sheet)
{
    Page page(painter, device);
    // Every employee is laid out first so that pageCount, the total in each footer's "n / total",
    // is known before the first page is drawn.
    const std::vector<EmployeeBook> all = books(sheet);
    const QString period = text(sheet.days ? rec::periodText(*sheet.days) : rec::periodText(sheet.range));
    const QString settings = text(rec::settingsText(sheet.settings));

    struct Layout {
        double rowMm = longestRowMm;
        std::vector<std::size_t> pages;
    };
    std::vector<Layout> layouts;
    int pageCount = 0;
    for (const EmployeeBook& book : all) {
        Layout layout;
        layout.pages = pageLines(book, page.heightMm(), layout.rowMm);
        pageCount += static_cast<int>(layout.pages.size());
        layouts.push_back(std::move(layout));
    }

    const double width = page.widthMm();
    int pageNumber = 0;
    for (std::size_t e = 0; e < all.size(); ++e) {
        const EmployeeBook& book = all[e];
        const Layout& layout = layouts[e];
        // Type size follows row height: 6.0 mm × 1.45 = 8.7 clamps to 8.5 pt, and 4.2 mm gives
        // 6.09, clamped to 6.5 pt.
        const double points = std::clamp(layout.rowMm * 1.45, 6.5, 8.5);
        const QFont cellFont = page.font(points);
        // Measured over all of the book's lines, not one page's, so each page of an employee has
        // the same columns; the last column takes the slack.
        const auto widths = columnWidths(page, &device, cellFont, rec::bookHeaders, book.lines, width, true);
        std::array<std::string_view, totalColumns> totalHeaders;
        std::copy(rec::totalHeaders.begin() + 1, rec::totalHeaders.end(), totalHeaders.begin());

        std::size_t first = 0;
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            // The painter already stands on the device's first page, so a new page is started
            // before every page but the first.
            if (pageNumber > 0)
                device.newPage();
            ++pageNumber;
            const bool continued = p > 0;
            page.write(page.rect(0, 0, width / 2, 10),
                       continued ? QStringLiteral("出勤簿（続き）") : QStringLiteral("出勤簿"),
                       page.font(18, true), Qt::AlignLeft | Qt::AlignVCenter);
            page.write(page.rect(width / 2, 0, width / 2, 10),
                       QStringLiteral("社員番号　") + book.number, page.font(14, true),
                       Qt::AlignRight | Qt::AlignVCenter);
            page.write(page.rect(0, 12, width, 5), QStringLiteral("期間　") + period,
                       page.font(10), Qt::AlignLeft | Qt::AlignVCenter);
            page.write(page.rect(0, 17.5, width, 4.5), QStringLiteral("設定　") + settings,
                       page.font(8), Qt::AlignLeft | Qt::AlignVCenter);

            // first advances by each page's count, so the slices of lines and dayOff stay aligned
            // across an employee's pages.
            const std::size_t count = layout.pages[p];
            const std::vector<std::array<std::string, rec::bookHeaders.size()>> lines(
                book.lines.begin() + static_cast<std::ptrdiff_t>(first),
                book.lines.begin() + static_cast<std::ptrdiff_t>(first + count));
            const std::vector<bool> shaded(book.dayOff.begin() + static_cast<std::ptrdiff_t>(first),
                                           book.dayOff.begin() + static_cast<std::ptrdiff_t>(first + count));
            double y = titleMm;
            if (count > 0)
                y = drawTable(page, 0, y, layout.rowMm, cellFont, widths, rec::bookHeaders, lines, 4, 9,
                              shaded);
            first += count;

            // Totals and the seal go only on the employee's last page, which may hold no days at
            // all.
            if (p + 1 == layout.pages.size()) {
                y += 4.0;
                page.write(page.rect(0, y, 20, layout.rowMm), QStringLiteral("合計"),
                           page.font(points, true), Qt::AlignLeft | Qt::AlignVCenter);
                // The totals table starts 20 mm in, after the 合計 label, and is not stretched to
                // the page's width.
                const auto totalWidths = columnWidths(page, &device, cellFont, totalHeaders,
                                                      book.totals, width - 20, false);
                drawTable(page, 20, y, layout.rowMm, cellFont, totalWidths, totalHeaders, book.totals,
                          1, 7);
                // The seal of whoever confirms the book, bottom right.
                const double sealTop = page.heightMm() - footerMm - sealMm + 2;
                const QRectF label = page.rect(width - 26, sealTop, 26, 5);
                const QRectF box = page.rect(width - 26, sealTop + 5, 26, 20);
                painter.setPen(QPen(Qt::black, page.px(0.2)));
                painter.drawRect(label);
                painter.drawRect(box);
                page.write(label, QStringLiteral("確認印"), page.font(8), Qt::AlignCenter);
            }
            // Both footer texts share one box, one aligned left and one right.
            page.write(page.rect(0, page.heightMm() - 5, width, 5),
                       QStringLiteral("勤務表　出勤簿　社員番号 %1").arg(book.number), page.font(7),
                       Qt::AlignLeft | Qt::AlignVCenter);
            page.write(page.rect(0, page.heightMm() - 5, width, 5),
                       QStringLiteral("%1 / %2").arg(pageNumber).arg(pageCount), page.font(7),
                       Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Counts every page started, which equals pageCount.
    return pageNumber;
}

void saveBooksPdf(const rec::Timesheet& sheet, const std::filesystem::path& file,
                  const std::vector<std::filesystem::path>& folders)
{
    // Fails before refuseRecordFile and before any output file is made, naming the file.
    if (rec::numbersWithRows(sheet.rows).empty())
        throw std::runtime_error(file.string() + ": 期間に記録のある社員がいないため、出勤簿がありません");
    // Checked before ReplacingFile is made, so a record file is refused before any output is
    // opened.
    rec::refuseRecordFile(file, folders);
    rec::ReplacingFile out(file);
    // Drawn into memory first, then written through the output file, which
    // reports a full disk or a file-size limit with the file's name.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("出勤簿"));
        writer.setCreator(QStringLiteral("stampora-timesheet"));
        writer.setResolution(300);
        setUpBookPage(writer);
        QPainter painter;
        // A failed begin throws before anything reaches out, and commit is never reached.
        if (!painter.begin(&writer))
            throw std::runtime_error(file.string() + ": PDF を作れません");
        paintBooks(painter, writer, sheet);
        painter.end();
    }
    out.write(std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())));
    // Comes last, only after the whole PDF has been written without an exception.
    out.commit();
}
