#pragma once

// Saving a timesheet to the file a user names, as CSV or as a workbook, by
// the way output files are written (output_file.h).
#include "records/sheets/csv_writer.h"
#include "records/figures/timesheet.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace stampora::records {

// A .pdf holds the 出勤簿 pages alone, drawn with Qt outside this library.
enum class OutputFormat { Csv, Xlsx, Pdf };

// The format an output file's name asks for (.csv, .xlsx or .pdf, any
// case); nothing for any other name.
std::optional<OutputFormat> outputFormatOf(const std::filesystem::path& file);

// Saves the timesheet to `file`, as CSV or a workbook as its name asks, as
// stampora-records timesheet -o does: never over a record file of
// `folders`, and written under a temporary name and renamed into place.
// Throws OutputError or SheetError, whose what() names the file and says why.
void saveTimesheet(const Timesheet& sheet, const std::filesystem::path& file,
                   const std::vector<std::filesystem::path>& folders,
                   CsvEncoding encoding = CsvEncoding::Utf8);

} // namespace stampora::records
