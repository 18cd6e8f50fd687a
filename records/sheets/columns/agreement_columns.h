#pragma once

// The 36協定 sheet's columns: per number, each month of the agreement year,
// its 時間外 and 休日 and then 集計's 36協定 figures; a month the records do
// not cover left blank.
#include "records/sheets/columns/column.h"
#include "records/sheets/columns/limit_cells.h"

#include <cstdint>
#include <string_view>

namespace stampora::records {

struct AgreementMonth {
    std::string_view numberText;
    std::int64_t month = 0; // monthIndex
    const Limits& limits;
};

Columns<AgreementMonth> agreementColumns();

} // namespace stampora::records
