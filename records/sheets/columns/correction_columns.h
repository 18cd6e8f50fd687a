#pragma once

// How a correction shows: the 修正履歴 table's columns (the file's, without
// the 検査値), and the shorter list under an attendance book's totals, each
// of whose columns stands under the day column it names.
#include "records/corrections/corrections_file.h"
#include "records/sheets/columns/column.h"

namespace stampora::records {

// 修正履歴's columns, in order; the times as the file holds them but in the
// records' "YYYY/MM/DD HH:MM:SS" and "YYYY/MM/DD HH:MM".
Columns<Correction> correctionHistoryColumns();
std::vector<std::string> correctionTexts(const Correction& correction,
                                         Columns<Correction> columns = correctionHistoryColumns());

// The list under an attendance book's totals.
Columns<Correction> bookCorrectionColumns();

} // namespace stampora::records
