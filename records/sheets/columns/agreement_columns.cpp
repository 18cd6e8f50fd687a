/*
 * Builds the nine columns of the 36協定 sheet for one employee's month. The first two columns are
 * the number as typed and the month from its index. The rest are the month's limit figures, made
 * by the shared cells of limit_cells.h. ofLimits adapts each Limits-taking maker to an
 * AgreementMonth row, and agreementColumns returns a span over the static table.
 */
#include "records/sheets/columns/agreement_columns.h"

#include "records/base/calendar.h"

#include <array>

namespace stampora::records {
namespace {

void numberCell(const AgreementMonth& row, Cell& cell) { cell.setText(CellKind::Code, row.numberText); }

void monthCell(const AgreementMonth& row, Cell& cell)
{
    const int year = yearOfIndex(row.month);
    // The cell holds the minute of the month's first day, which appendCellText cuts to year and
    // month.
    cell.set(CellKind::Month, *monthRange(year, monthOfIndex(row.month)).from * minutesPerDay);
}

template <void (*Make)(const Limits&, Cell&)>
void ofLimits(const AgreementMonth& row, Cell& cell)
{
    Make(row.limits, cell);
}

constexpr Align right = Align::Right;

// 時間外 and 休日 pass CellKind::Duration as their blank kind; the other durations keep
// limitDurationCell's default Text blank.
constexpr std::array<Column<AgreementMonth>, 9> todays{{
    {"社員番号", numberCell},
    {"月", monthCell},
    {"時間外", ofLimits<limitDurationCell<&LimitFigures::overtime, CellKind::Duration>>, right},
    {"休日", ofLimits<limitDurationCell<&LimitFigures::holiday, CellKind::Duration>>, right},
    {"時間外+休日", ofLimits<limitDurationCell<&LimitFigures::overtimeAndHoliday>>, right},
    {"平均（2〜6か月）", ofLimits<limitAverageCell>, right},
    {"年度累計", ofLimits<limitDurationCell<&LimitFigures::yearToDate>>, right},
    {"45時間超の回数", ofLimits<monthsOver45Cell>, right},
    {limitTitle, ofLimits<limitCrossedCell>},
}};

} // namespace

Columns<AgreementMonth> agreementColumns() { return todays; }

} // namespace stampora::records
