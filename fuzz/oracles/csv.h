#pragma once

// The timesheet's CSV: parsed back by its own rules (quoted where needed,
// "" for a quotation mark, CR LF after each line), it is the header and
// each row's texts, a number a spreadsheet would run defused; the code page
// 932 CSV says what the UTF-8 one says.
#include "records/figures/timesheet.h"

namespace stampora::fuzz {

void checkCsv(const records::Timesheet& sheet);

} // namespace stampora::fuzz
