#pragma once

// What the sheets and the window show of corrections beside their columns
// (records/sheets/columns/correction_columns.h): a correction's 修正日時 as
// a minute, and the line of a list with none.
#include "records/corrections/corrections_file.h"

#include <cstdint>
#include <string_view>

namespace stampora::records {

// 修正日時's local minute, as stampMinute counts it (its seconds and its
// offset from UTC left aside).
std::int64_t madeAtMinute(const Correction& correction);

// "この期間の打刻修正はありません": the line of a list with none.
inline constexpr std::string_view noCorrectionsText = "この期間の打刻修正はありません";

} // namespace stampora::records
