/*
 * Builds 集計's sixteen columns over a TotalLine. They hold the number and name, the month, the
 * month's counts and durations from MonthTotal, and then its 36協定 figures through limit_cells.h.
 * Nine of them name in `under` a 出勤簿 day column, so they also form the 合計 under an employee's
 * book. Member-pointer templates give one maker per field.
 */
#include "records/sheets/columns/total_columns.h"

#include "records/base/calendar.h"
#include "records/sheets/columns/limit_cells.h"

#include <array>

namespace stampora::records {
namespace {

void numberCell(const TotalLine& line, Cell& cell)
{
    cell.setText(CellKind::Code, line.numbers.text(line.total.number));
}

void nameCell(const TotalLine& line, Cell& cell) { cell.setText(CellKind::Text, line.name); }

void monthCell(const TotalLine& line, Cell& cell)
{
    // A Month cell holds the minute of the first day, which appendCellText shows as year and month
    // only.
    cell.set(CellKind::Month, *monthRange(line.total.year, line.total.month).from * minutesPerDay);
}

// Counts and durations need separate templates because a member pointer's type must match the
// field's exactly, int here and int64 below.
template <int MonthTotal::*Field>
void countCell(const TotalLine& line, Cell& cell)
{
    cell.set(CellKind::Count, line.total.*Field);
}

template <std::int64_t MonthTotal::*Field>
void durationCell(const TotalLine& line, Cell& cell)
{
    cell.set(CellKind::Duration, line.total.*Field);
}

template <void (*Make)(const Limits&, Cell&)>
void ofLimits(const TotalLine& line, Cell& cell)
{
    // The limit cells read the figures held on the total, which leaves them blank when it has
    // none.
    Make(line.total.limits, cell);
}

constexpr Align right = Align::Right;

// Under the book's days each figure stands in the column of the same name
// where the book has one; 月 under 日付, 出勤日数 under 出勤, 60時間超 under
// 退勤, and 要修正, a count of rows as 注意のある行 is, under 外出回数.
constexpr std::array<Column<TotalLine>, 16> todays{{
    {"社員番号", numberCell},
    {"氏名", nameCell},
    {"月", monthCell, Align::Left, 0, "日付"},
    {"出勤日数", countCell<&MonthTotal::daysWorked>, right, 0, "出勤"},
    {"勤務時間", durationCell<&MonthTotal::worked>, right, 0, "勤務時間"},
    {"時間外", durationCell<&MonthTotal::overtime>, right, 0, "時間外"},
    {"60時間超", durationCell<&MonthTotal::overtimeOver60>, right, 0, "退勤"},
    {"休日", durationCell<&MonthTotal::holiday>, right, 0, "休日"},
    {"深夜", durationCell<&MonthTotal::lateNight>, right, 0, "深夜"},
    {"注意のある行", countCell<&MonthTotal::flaggedRows>, right, 0, "注意"},
    {"要修正", countCell<&MonthTotal::correctionRows>, right, 0, "外出回数"},
    {"時間外+休日", ofLimits<limitDurationCell<&LimitFigures::overtimeAndHoliday>>, right},
    {"平均（2〜6か月）", ofLimits<limitAverageCell>, right},
    {"年度累計", ofLimits<limitDurationCell<&LimitFigures::yearToDate>>, right},
    {"45時間超の回数", ofLimits<monthsOver45Cell>, right},
    {limitTitle, ofLimits<limitCrossedCell>},
}};

} // namespace

// placesUnder looks up each `under` title among the book's day titles with columnPlace. A title no
// day column carries gives the day table's size.
Columns<TotalLine> totalColumns() { return todays; }

std::vector<std::string> totalTexts(const MonthTotal& total, const NumberTable& numbers,
                                    std::string_view name, Columns<TotalLine> columns)
{
    // The TotalLine holds references to the arguments, so it lives only for the rowTexts call.
    return rowTexts(columns, TotalLine{total, numbers, name});
}

} // namespace stampora::records
