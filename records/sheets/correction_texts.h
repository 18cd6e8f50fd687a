#pragma once

// How a correction shows in the sheets and the window: the 修正履歴 table's
// columns (the file's, without the 検査値) and the shorter list under an
// attendance book's totals.
#include "records/corrections/corrections_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stampora::records {

inline constexpr std::array<std::string_view, 8> correctionHeaders{
    "修正日時", "修正者", "ログイン", "操作", "社員番号", "日時", "区分", "理由"};

// The row's texts under correctionHeaders; the times as the file holds them
// but in the records' "YYYY/MM/DD HH:MM:SS" and "YYYY/MM/DD HH:MM".
std::array<std::string, correctionHeaders.size()> correctionTexts(const Correction& correction);

// 修正日時's local minute, as stampMinute counts it (its seconds and its
// offset from UTC left aside).
std::int64_t madeAtMinute(const Correction& correction);

// The list under an attendance book's totals.
inline constexpr std::array<std::string_view, 5> bookCorrectionHeaders{
    "日時", "操作", "区分", "理由", "修正者"};
std::array<std::string, bookCorrectionHeaders.size()> bookCorrectionTexts(const Correction& correction);

// "この期間の打刻修正はありません": the line of a list with none.
inline constexpr std::string_view noCorrectionsText = "この期間の打刻修正はありません";

} // namespace stampora::records
