#pragma once

// The columns of an attendance book's (出勤簿's) days: every day of the
// period, its weekday, and the cells of its shift (detail_columns.h) when
// it has one. The totals under the days are 集計's (total_columns.h), each
// under the day column it names.
#include "records/figures/book_lines.h"
#include "records/sheets/columns/column.h"

namespace stampora::records {

// The book's day columns, in order.
Columns<BookLine> bookDayColumns();

// A day's texts under `columns`.
std::vector<std::string> bookTexts(const BookLine& line, Columns<BookLine> columns = bookDayColumns());

} // namespace stampora::records
