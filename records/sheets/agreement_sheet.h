#pragma once

// The workbook's 36協定 figures: beside each month of 集計, and on a sheet
// of their own that follows every employee through the twelve months of an
// agreement year, months the records have not reached left empty.
#include "records/figures/timesheet.h"
#include "records/sheets/columns/agreement_columns.h"
#include "records/sheets/xlsx_sheet.h"

#include <optional>
#include <string>

namespace stampora::records {

// The format a 集計 or 36協定 row takes: tinted when its month crosses a
// line.
const CellFormats& limitRowCells(const XlsxFormats& formats, const std::optional<LimitFigures>& limits);

// The sheet 36協定: for each person on the sheets (Timesheet::people), the twelve
// months of the agreement year that holds the period's last day. A4
// landscape, one page wide, its header row on every page.
void writeAgreementSheet(XlsxBook& book, const XlsxFormats& formats, const Timesheet& sheet,
                         const std::string& period, Columns<AgreementMonth> columns = agreementColumns());

} // namespace stampora::records
