#pragma once

// The timesheet's files, for the window, the tests and the fuzzer, which
// take them from here: the cells' texts, the detail rows as CSV, the
// workbook with 明細, 集計 and an attendance book (出勤簿) per number, and
// saving either. The library's own files include what they use.
#include "records/attendance_book.h"
#include "records/cell_texts.h"
#include "records/csv_writer.h"
#include "records/sheet_error.h"
#include "records/sheet_names.h"
#include "records/timesheet.h"
#include "records/timesheet_saving.h"
#include "records/workbook.h"
