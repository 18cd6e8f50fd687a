/*
 * Makes the cells of one shift row, and 明細's twelve columns from them. The row-level makers take a
 * TimesheetRow, so the 出勤簿's days can reuse them. ofRow adapts each one to a DetailLine, which
 * adds the number table and the 社員名簿 name. A clock-in decides whether the break cells show, and a
 * worked value decides whether the figure cells do.
 */
#include "records/sheets/columns/detail_columns.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"

#include <array>

namespace stampora::records {
namespace {

// A shift's cell in a 明細 row.
template <void (*Make)(const TimesheetRow&, Cell&)>
void ofRow(const DetailLine& line, Cell& cell)
{
    Make(line.row, cell);
}

void numberCell(const DetailLine& line, Cell& cell)
{
    cell.setText(CellKind::Code, line.numbers.text(line.row.number));
}

void nameCell(const DetailLine& line, Cell& cell) { cell.setText(CellKind::Text, line.name); }

void dateCell(const DetailLine& line, Cell& cell)
{
    // A day number times minutesPerDay is the minute of its midnight, which is what a Date cell
    // holds.
    cell.set(CellKind::Date, line.row.date() * minutesPerDay);
}

// A figure of a shift that was worked, blank for a lone stamp.
void figureCell(const TimesheetRow& row, std::int64_t minutes, Cell& cell)
{
    // A row whose worked is empty gets Duration blanks for every figure, whatever numbers its
    // fields hold.
    if (row.worked)
        cell.set(CellKind::Duration, minutes);
    else
        cell.clear(CellKind::Duration);
}

constexpr Align right = Align::Right;

// 氏名 is the 社員名簿's, empty for a number not on it or without a list.
constexpr std::array<Column<DetailLine>, 12> todays{{
    {"社員番号", numberCell},
    {"氏名", nameCell},
    {"日付", dateCell},
    {"出勤", ofRow<clockInCell>},
    {"退勤", ofRow<clockOutCell>},
    {"外出回数", ofRow<breaksCell>, right},
    {"外出時間", ofRow<breakMinutesCell>, right},
    {"勤務時間", ofRow<workedCell>, right},
    {"時間外", ofRow<overtimeCell>, right},
    {"深夜", ofRow<lateNightCell>, right},
    {"休日", ofRow<holidayCell>, right},
    {flagTitle, ofRow<flagCell>},
}};

} // namespace

void clockInCell(const TimesheetRow& row, Cell& cell)
{
    if (row.clockIn)
        cell.set(CellKind::Time, *row.clockIn);
    else
        cell.clear(CellKind::Time);
}

void clockOutCell(const TimesheetRow& row, Cell& cell)
{
    if (!row.clockOut) {
        cell.clear(CellKind::Time);
        return;
    }
    // A clock-out on a later day than the row's date shows with its date. For example, a shift
    // begun at 22:00 and ended at 06:00 the next day shows its out as a date and 06:00.
    const bool sameDay = dayOf(*row.clockOut) == row.date();
    cell.set(sameDay ? CellKind::Time : CellKind::DateTime, *row.clockOut);
}

void breaksCell(const TimesheetRow& row, Cell& cell)
{
    // Break count and minutes show only with a clock-in, so a row with only a clock-out has them
    // blank.
    if (row.clockIn)
        cell.set(CellKind::Count, row.breaks);
    else
        cell.clear(CellKind::Count);
}

void breakMinutesCell(const TimesheetRow& row, Cell& cell)
{
    if (row.clockIn)
        cell.set(CellKind::Duration, row.breakMinutes);
    else
        cell.clear(CellKind::Duration);
}

void workedCell(const TimesheetRow& row, Cell& cell) { figureCell(row, row.worked.value_or(0), cell); }
void overtimeCell(const TimesheetRow& row, Cell& cell) { figureCell(row, row.overtime, cell); }
void lateNightCell(const TimesheetRow& row, Cell& cell) { figureCell(row, row.lateNight, cell); }
void holidayCell(const TimesheetRow& row, Cell& cell) { figureCell(row, row.holiday, cell); }

void flagCell(const TimesheetRow& row, Cell& cell)
{
    // clear empties the text first, and appendFlagText then appends into it, reusing its capacity.
    // blank then follows from whether any words were added.
    cell.clear(CellKind::Text);
    appendFlagText(cell.text, row);
    cell.blank = cell.text.empty();
}

Columns<DetailLine> detailColumns() { return todays; }

std::vector<std::string> detailTexts(const TimesheetRow& row, const NumberTable& numbers,
                                     std::string_view name, Columns<DetailLine> columns)
{
    // The DetailLine holds references to the arguments, so it lives only for the rowTexts call.
    return rowTexts(columns, DetailLine{row, numbers, name});
}

} // namespace stampora::records
