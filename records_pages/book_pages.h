#pragma once

// The 出勤簿 on paper: one employee to an A4 page, every day of the period,
// the month totals, the period and settings, and a box for the seal. A
// month always fits its page; a longer period runs on to further pages of
// the same employee, its header repeated. The books are the library's
// (records/attendance_book.h): this lays them out on pages and draws them.
#include "records/sheets/attendance_book.h"
#include "records/figures/timesheet.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace stampora::pages {

// One printed page: an employee's book, the lines of its days it shows,
// and whether the totals and the seal go under them.
struct BookPage {
    const stampora::records::AttendanceBook* book = nullptr;
    std::span<const stampora::records::BookDay> days; // the table's lines, in order
    bool continued = false;                           // not the book's first page
    bool last = false;                                // the totals and the seal below
    double rowMm = 0;                                 // the height of a table's row
};

// The books of a timesheet on their pages. Its pages point into its books:
// it moves, and is not copied.
struct BookLayout {
    BookLayout() = default;
    BookLayout(BookLayout&&) = default;
    BookLayout& operator=(BookLayout&&) = default;
    BookLayout(const BookLayout&) = delete;
    BookLayout& operator=(const BookLayout&) = delete;

    std::vector<stampora::records::AttendanceBook> books;
    std::vector<BookPage> pages;
};

// Lays out the books of every employee with rows on pages `heightMm` tall
// (within their margins), or of `only` that employee.
// The columns are those of `tables`.
BookLayout layBookPages(const stampora::records::Timesheet& sheet, double heightMm,
                        std::optional<std::uint32_t> only = std::nullopt,
                        const stampora::records::SheetTables& tables = {});

// The shade a line of days is drawn with, if any: the legal day off's.
std::optional<QColor> lineShade(const stampora::records::BookDay& day);

// Sets A4 portrait and its margins on the device.
void setUpBookPage(QPagedPaintDevice& device);

// Draws the books of every employee with rows (or of `only` that employee),
// on pages of `device`, which the painter is already drawing on. Returns the
// number of pages drawn.
int paintBooks(QPainter& painter, QPagedPaintDevice& device, const stampora::records::Timesheet& sheet,
               std::optional<std::uint32_t> only = std::nullopt,
               const stampora::records::SheetTables& tables = {});

// The page, counted from 1, on which paintBooks of everyone starts the book
// of `number` on `device`; 1 when it has none.
int firstPageOf(QPagedPaintDevice& device, const stampora::records::Timesheet& sheet, std::uint32_t number);

// Writes the books as a PDF to `file`, as the workbook is written: never over
// a record file of `folders`, under a temporary name renamed into place when
// complete. Throws std::runtime_error whose what() names the file and says why.
// Only the book of `only`, when given.
void saveBooksPdf(const stampora::records::Timesheet& sheet, const std::filesystem::path& file,
                  const std::vector<std::filesystem::path>& folders,
                  std::optional<std::uint32_t> only = std::nullopt);

} // namespace stampora::pages
