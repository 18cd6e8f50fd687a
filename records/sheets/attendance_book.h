#pragma once

// An employee's attendance book (出勤簿), put together once for whatever
// shows it: the workbook's 出勤簿 sheet and the printed page draw this, so
// that the two agree on every day, its texts and its shading.
#include "records/figures/book_lines.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/sheet_tables.h"
#include "records/sheets/correction_texts.h"
#include "records/figures/month_totals.h"
#include "records/figures/timesheet.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// The seals that confirm a book, under their heading: the employee's and
// that of whoever is in charge, a box each.
inline constexpr std::string_view sealHeading = "確認印";
inline constexpr std::array<std::string_view, 2> sealBoxes{"本人", "責任者"};

// A line of the book: a day, with one of its rows or none.
struct BookDay {
    BookLine line;
    std::vector<std::string> texts; // under the book's day columns
    bool dayOff = false;            // the legal day off, shaded
};

// A month's totals, the figures for the sheet's cells and their texts.
struct BookTotal {
    MonthTotal total;
    std::vector<Cell> cells;        // under AttendanceBook::totalTitles
    std::vector<std::string> texts; // the cells' texts
};

// A correction of the number's stamps, listed under the totals so that
// whoever seals the book sees it.
struct BookCorrection {
    std::int64_t minute = 0;        // its 日時
    std::vector<std::string> texts; // under AttendanceBook::correctionTitles
};

struct AttendanceBook {
    SheetTables tables;            // the columns it was made with
    // The 合計's columns: 集計's that stand under a day column, and the
    // day column each stands under; the same for the list of corrections.
    std::vector<std::string_view> totalTitles;
    std::vector<std::size_t> totalPlaces;
    std::vector<std::string_view> correctionTitles;
    std::vector<std::size_t> correctionPlaces;
    std::uint32_t number = 0;
    std::string numberText;
    std::string name;              // 氏名 from the 社員名簿; empty when not on it
    std::vector<BookDay> days;     // every day of the timesheet's days, in order
    std::vector<BookTotal> totals; // the number's months, in order
    std::string period;            // periodText of the days
    std::string settings;          // settingsText
    // Its corrections whose 日時 lies in the book's days (the range asked
    // for when there are none), in the timesheet's order; listed whenever
    // the timesheet read a corrections file.
    bool showsCorrections = false;
    std::vector<BookCorrection> corrections;
};

// Who the book is of, as its page header and printed page head it:
// "社員番号 0007　山田 太郎", the number alone without a name.
std::string bookPersonText(const AttendanceBook& book);

// The book of `number` in `sheet`; its days only when the sheet covers some.
AttendanceBook attendanceBookOf(const Timesheet& sheet, std::uint32_t number,
                                const SheetTables& tables = {});

// The books of everyone on the sheets (Timesheet::people), in order.
std::vector<AttendanceBook> attendanceBooks(const Timesheet& sheet, const SheetTables& tables = {});

} // namespace stampora::records
