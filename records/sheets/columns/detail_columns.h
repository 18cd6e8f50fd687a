#pragma once

// 明細's columns, which the CSV holds too: one row per shift or lone stamp.
// The cells of a shift (出勤 to 注意) are made here once; the 出勤簿's days
// (book_columns.h) show the same cells under its own dates.
#include "records/figures/shift_pairing.h"
#include "records/reading/record_copies.h"
#include "records/sheets/columns/column.h"

#include <string_view>

namespace stampora::records {

// The title of the 注意 column, whose words the window marks.
inline constexpr std::string_view flagTitle = "注意";

// A 明細 row with what its first columns need beside it.
struct DetailLine {
    const TimesheetRow& row;
    const NumberTable& numbers;
    std::string_view name; // 氏名 from the 社員名簿; empty for a number not on it
};

// A shift's cells, each made from its row: empty where the row has no such
// value (a lone stamp has no figures).
void clockInCell(const TimesheetRow& row, Cell& cell);
void clockOutCell(const TimesheetRow& row, Cell& cell); // with its date when it falls on a later one
void breaksCell(const TimesheetRow& row, Cell& cell);
void breakMinutesCell(const TimesheetRow& row, Cell& cell);
void workedCell(const TimesheetRow& row, Cell& cell);
void overtimeCell(const TimesheetRow& row, Cell& cell);
void lateNightCell(const TimesheetRow& row, Cell& cell);
void holidayCell(const TimesheetRow& row, Cell& cell);
void flagCell(const TimesheetRow& row, Cell& cell); // the 注意 text

// 明細's columns, in order.
Columns<DetailLine> detailColumns();

// A 明細 row's texts under `columns`.
std::vector<std::string> detailTexts(const TimesheetRow& row, const NumberTable& numbers,
                                     std::string_view name, Columns<DetailLine> columns = detailColumns());

} // namespace stampora::records
