/*
 * For each number in sheet.people, builds its attendance book over sheet.days and checks it
 * against the rows and the oracles' own calendar. checkBook checks that the lines run over the
 * period's days and show exactly the number's rows. checkLine checks one line's texts: its date
 * and weekday first, then either its row's detail texts or blanks.
 */
#include "fuzz/oracles/books.h"

#include "fuzz/oracles/calendar.h"
#include "fuzz/require.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/columns/book_columns.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/figures/timesheet.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Whether a book line's date text is its day. slashedDate's four digits
// hold the years records can hold; a period the range stretches before
// year 0 has no such text, and there only its month and day are checked.
bool showsDate(const std::string& text, std::int64_t day)
{
    const std::string date = slashedDate(day);
    const int year = yearMonthOfDay(day).year;
    if (year >= 0 && year <= 9999)
        return text == date;
    // For a year outside 0 to 9999, the four-digit field cannot hold the year, so only the
    // trailing six bytes are compared: the slash, month, slash and day.
    const std::size_t monthAndDay = std::string_view("/MM/DD").size();
    return text.size() >= monthAndDay && text.ends_with(date.substr(date.size() - monthAndDay));
}

void checkLine(const BookLine& line, const Timesheet& sheet, const std::string& who)
{
    const std::vector<std::string> texts = bookTexts(line);
    require(showsDate(texts[0], line.day) && texts[1] == weekdayKanji(weekdayOfDay(line.day)),
            "an attendance book line's date or weekday is wrong",
            who + " " + texts[0] + " " + texts[1] + " for " + slashedDate(line.day));
    if (line.row != nullptr) {
        const std::vector<std::string> detail =
            detailTexts(*line.row, sheet.numbers, sheet.staff.name(line.row->number));
        // A line's texts after the date and weekday must equal the row's detail texts from the
        // fourth onward; the first three detail texts are not compared.
        require(std::equal(texts.begin() + 2, texts.end(), detail.begin() + 3),
                "an attendance book line's texts are not its row's", who + " " + texts[0]);
    } else {
        require(std::all_of(texts.begin() + 2, texts.end(),
                            [](const std::string& t) { return t.empty(); }),
                "an empty attendance book line shows something", who + " " + texts[0]);
    }
}

void checkBook(const Timesheet& sheet, std::uint32_t number)
{
    const DateRange& days = *sheet.days;
    const std::vector<BookLine> lines = attendanceBook(sheet.rows, number, days);
    const std::string who = shownBytes(sheet.numbers.text(number));
    // An empty book fails here, so every number in people gets at least one line, and the lines
    // span the whole period.
    require(!lines.empty() && lines.front().day == *days.from && lines.back().day == *days.to,
            "an attendance book does not run from the period's first day to its last", who);
    std::vector<const TimesheetRow*> shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BookLine& line = lines[i];
        if (i > 0) {
            const std::int64_t step = line.day - lines[i - 1].day;
            require(step == 0 || step == 1, "an attendance book skips or repeats a day",
                    who + " " + slashedDate(line.day));
            // The same day twice is allowed only between two lines that both hold rows: a day with
            // several rows shows one line per row, and a day with none shows one empty line.
            require(step == 1 || (line.row != nullptr && lines[i - 1].row != nullptr),
                    "an attendance book shows a day twice with an empty line",
                    who + " " + slashedDate(line.day));
        }
        if (line.row != nullptr) {
            require(line.row->number == number && dayOfMinute(line.row->at) == line.day,
                    "an attendance book line shows another number's or day's row",
                    who + " " + slashedDate(line.day));
            shown.push_back(line.row);
        }
        checkLine(line, sheet, who);
    }
    std::vector<const TimesheetRow*> own;
    for (const TimesheetRow& r : sheet.rows)
        if (r.number == number)
            own.push_back(&r);
    // This compares pointers, so the book must hold the number's rows themselves, each once and in
    // the sheet's order.
    require(shown == own, "an attendance book's rows are not exactly its number's rows", who);
}

} // namespace

void checkBooks(const Timesheet& sheet)
{
    for (const std::uint32_t number : sheet.people)
        checkBook(sheet, number);
}

} // namespace stampora::fuzz
