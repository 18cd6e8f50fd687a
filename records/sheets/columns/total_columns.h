#pragma once

// 集計's columns: one row per number and pay month, its totals and then its
// 36協定 figures. The columns that name a column of the 出勤簿's days
// (Column::under) are also the 合計 under an employee's book.
#include "records/figures/month_totals.h"
#include "records/reading/record_copies.h"
#include "records/sheets/columns/column.h"

#include <string_view>

namespace stampora::records {

// A 集計 row with what its first columns need beside it.
struct TotalLine {
    const MonthTotal& total;
    const NumberTable& numbers;
    std::string_view name; // 氏名 from the 社員名簿; empty for a number not on it
};

// 集計's columns, in order.
Columns<TotalLine> totalColumns();

// A 集計 row's texts under `columns`.
std::vector<std::string> totalTexts(const MonthTotal& total, const NumberTable& numbers,
                                    std::string_view name, Columns<TotalLine> columns = totalColumns());

// What the window says of the running month of someone at 80 % of a
// monthly line.
inline constexpr std::string_view nearLimitText = "上限に近い";

} // namespace stampora::records
