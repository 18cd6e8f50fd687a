#pragma once

// The workbook's sheet names: 明細, 集計 and one attendance book (出勤簿) per
// number, named as a spreadsheet allows.
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

inline constexpr std::string_view detailSheetName = "明細";
inline constexpr std::string_view totalSheetName = "集計";
inline constexpr std::string_view agreementSheetName = "36協定";
// After 集計, whenever a folder has a corrections file.
inline constexpr std::string_view correctionSheetName = "修正履歴";

// The 出勤簿 sheets' names, one per number in order: the number with what a
// sheet name cannot hold replaced, at most 31 characters, unique among
// themselves and beside 明細, 集計 and 36協定 as a spreadsheet compares
// names.
std::vector<std::string> bookSheetNames(const std::vector<std::string>& numbers);

} // namespace stampora::records
