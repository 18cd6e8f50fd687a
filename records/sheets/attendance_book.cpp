/*
 * Gathers one employee's attendance book from a timesheet: the day lines with their texts and
 * day-off shading, the month totals with cells and texts under the book's total columns, and the
 * corrections in range. The number's rows and totals are found by binary search. This needs both
 * vectors sorted by compareNumbers on the number texts, with each number's items together.
 * attendanceBooks repeats the whole build for each person.
 */
#include "records/sheets/attendance_book.h"

#include "records/figures/figures.h"
#include "records/figures/number_order.h"

#include <algorithm>
#include <span>

namespace stampora::records {
namespace {

// The part of `items` (rows or month totals, in number order) that is of
// `number`, found by halves: a book for each of thousands of numbers must
// not walk everyone's rows.
template <typename Item>
std::span<const Item> numberPart(const std::vector<Item>& items, const Timesheet& sheet,
                                 std::uint32_t number)
{
    const std::string& text = sheet.numbers.text(number);
    // The predicate holds for items of other numbers whose text sorts before this one, so the
    // point found is the number's first item. A number with no items gives an empty span.
    const auto first = std::partition_point(items.begin(), items.end(), [&](const Item& item) {
        return item.number != number && compareNumbers(sheet.numbers.text(item.number), text) < 0;
    });
    const auto last = std::partition_point(
        first, items.end(), [&](const Item& item) { return item.number == number; });
    return {first, last};
}

} // namespace

std::string bookPersonText(const AttendanceBook& book)
{
    std::string text = "社員番号 " + book.numberText;
    if (!book.name.empty())
        text += "　" + book.name;
    return text;
}

AttendanceBook attendanceBookOf(const Timesheet& sheet, std::uint32_t number, const SheetTables& tables)
{
    AttendanceBook book;
    book.tables = tables;
    book.totalTitles = titlesUnder(tables.totals);
    book.totalPlaces = placesUnder(tables.totals, tables.bookDays);
    book.correctionTitles = titlesUnder(tables.bookCorrections);
    book.correctionPlaces = placesUnder(tables.bookCorrections, tables.bookDays);
    book.number = number;
    book.numberText = sheet.numbers.text(number);
    book.name = sheet.staff.name(number);
    if (sheet.days) {
        // Days and period stay empty when the sheet covers no days.
        for (const BookLine& line : attendanceBook(numberPart(sheet.rows, sheet, number), number, *sheet.days))
            book.days.push_back({line, bookTexts(line, tables.bookDays), isLegalDayOff(line.day, sheet.settings)});
        book.period = periodText(*sheet.days);
    }
    for (const MonthTotal& total : numberPart(sheet.totals, sheet, number)) {
        BookTotal& shown = book.totals.emplace_back();
        shown.total = total;
        // Only columns that stand under a day column get a cell, so cells and texts are read by
        // index alongside totalTitles and totalPlaces.
        for (const Column<TotalLine>& column : tables.totals) {
            if (column.under.empty())
                continue;
            Cell& cell = shown.cells.emplace_back();
            column.make(TotalLine{total, sheet.numbers, book.name}, cell);
            shown.texts.push_back(cellText(cell));
        }
    }
    book.settings = settingsText(sheet.settings);
    // Set from whether a corrections file was read, so the list is shown even when it is empty.
    book.showsCorrections = sheet.correctionsFile;
    // Limited to the book's days, or to sheet.range when there are none, and to this number's
    // text.
    for (const SheetCorrection* each :
         correctionsWithin(sheet, sheet.days ? *sheet.days : sheet.range, &book.numberText))
        book.corrections.push_back(
            {each->correction.minute, textsUnder(tables.bookCorrections, each->correction)});
    return book;
}

std::vector<AttendanceBook> attendanceBooks(const Timesheet& sheet, const SheetTables& tables)
{
    std::vector<AttendanceBook> books;
    // One book per person in sheet.people, each doing its own searches of the rows and totals.
    for (const std::uint32_t number : sheet.people)
        books.push_back(attendanceBookOf(sheet, number, tables));
    return books;
}

} // namespace stampora::records
