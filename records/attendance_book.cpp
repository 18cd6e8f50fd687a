/*
 * Builds each person's printable attendance book from a Timesheet: the number text and staff name,
 * day lines with their texts and legal-day-off flags, monthly totals, and the corrections within
 * the period. One book is made per number in sheet.people, in that order.
 */
#include "records/attendance_book.h"

#include "records/figures.h"

#include <algorithm>

namespace stampora::records {

std::string bookPersonText(const AttendanceBook& book)
{
    std::string text = "社員番号 " + book.numberText;
    if (!book.name.empty())
        text += "　" + book.name;
    return text;
}

AttendanceBook attendanceBookOf(const Timesheet& sheet, std::uint32_t number)
{
    AttendanceBook book;
    book.number = number;
    book.numberText = sheet.numbers.text(number);
    book.name = sheet.staff.name(number);
    // Without days, the book gets no day lines and its period is left at its default, though
    // totals and corrections are still filled.
    if (sheet.days) {
        for (const BookLine& line : attendanceBook(sheet.rows, number, *sheet.days))
            book.days.push_back({line, bookTexts(line), isLegalDayOff(line.day, sheet.settings)});
        book.period = periodText(*sheet.days);
    }
    for (const MonthTotal& total : totalsOf(sheet.totals, number)) {
        const std::array<std::string, totalHeaders.size()> all = 
            totalTexts(total, sheet.numbers, book.name);
        BookTotal& shown = book.totals.emplace_back();
        shown.total = total;
        // The first two of the total's texts are dropped, and the rest are copied in order.
        std::copy(all.begin() + 2, all.end(), shown.texts.begin());
    }
    book.settings = settingsText(sheet.settings);
    book.showsCorrections = sheet.correctionsFile;
    // Corrections are looked up within the days when set, otherwise within the requested range,
    // and only for this number's text.
    for (const SheetCorrection* each :
         correctionsWithin(sheet, sheet.days ? *sheet.days : sheet.range, &book.numberText))
        book.corrections.push_back({each->correction.minute, bookCorrectionTexts(each->correction)});
    return book;
}

std::vector<AttendanceBook> attendanceBooks(const Timesheet& sheet)
{
    std::vector<AttendanceBook> books;
    for (const std::uint32_t number : sheet.people)
        books.push_back(attendanceBookOf(sheet, number));
    return books;
}

} // namespace stampora::records
