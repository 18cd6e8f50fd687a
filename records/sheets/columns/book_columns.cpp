#include "records/sheets/columns/book_columns.h"

#include "records/base/calendar.h"
#include "records/sheets/columns/detail_columns.h"

#include <array>

namespace stampora::records {
namespace {

// A shift's cell on the day of its row; a day without one is blank.
template <void (*Make)(const TimesheetRow&, Cell&)>
void onRow(const BookLine& line, Cell& cell)
{
    if (line.row != nullptr)
        Make(*line.row, cell);
    else
        cell.clear(CellKind::Text);
}

void dateCell(const BookLine& line, Cell& cell) { cell.set(CellKind::Date, line.day * minutesPerDay); }

void weekdayCell(const BookLine& line, Cell& cell)
{
    cell.setText(CellKind::Centred, weekdayName(weekdayOf(line.day)));
}

constexpr Align right = Align::Right;

// 明細's columns without the number, the weekday after the date.
constexpr std::array<Column<BookLine>, 11> todays{{
    {"日付", dateCell},
    {"曜日", weekdayCell},
    {"出勤", onRow<clockInCell>},
    {"退勤", onRow<clockOutCell>},
    {"外出回数", onRow<breaksCell>, right},
    {"外出時間", onRow<breakMinutesCell>, right},
    {"勤務時間", onRow<workedCell>, right},
    {"時間外", onRow<overtimeCell>, right},
    {"深夜", onRow<lateNightCell>, right},
    {"休日", onRow<holidayCell>, right},
    {flagTitle, onRow<flagCell>},
}};

} // namespace

Columns<BookLine> bookDayColumns() { return todays; }

std::vector<std::string> bookTexts(const BookLine& line, Columns<BookLine> columns)
{
    return rowTexts(columns, line);
}

} // namespace stampora::records
