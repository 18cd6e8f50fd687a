/*
 * Picks CSV or a workbook from the output file's extension and saves the timesheet. The name is
 * checked first, then refused if it is a record file of the folders; the data is written to the
 * ReplacingFile's temporary path and committed only once writing has finished without throwing.
 */
#include "records/sheets/timesheet_saving.h"

#include "records/base/output_file.h"
#include "records/sheets/sheet_error.h"
#include "records/sheets/workbook.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace stampora::records {

std::optional<OutputFormat> outputFormatOf(const std::filesystem::path& file)
{
    // Lower-cased byte by byte, so ".XLSX" and ".Csv" match, while non-ASCII bytes pass unchanged.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv")
        return OutputFormat::Csv;
    if (extension == ".xlsx")
        return OutputFormat::Xlsx;
    if (extension == ".pdf")
        return OutputFormat::Pdf;
    return std::nullopt;
}

void saveTimesheet(const Timesheet& sheet, const std::filesystem::path& file,
                   const std::vector<std::filesystem::path>& folders, CsvEncoding encoding)
{
    const std::optional<OutputFormat> format = outputFormatOf(file);
    // A .pdf is recognised by outputFormatOf but refused here, like an unknown extension.
    if (!format || *format == OutputFormat::Pdf)
        throw OutputError(file.string() + ": 出力ファイルの名前は .xlsx か .csv で終えてください");
    // Refused before the ReplacingFile is made, so a refused name gets no temporary file.
    refuseRecordFile(file, folders);
    ReplacingFile out(file);
    if (*format == OutputFormat::Xlsx) {
        try {
            writeTimesheetXlsx(out.temporaryPath(), sheet);
        } catch (const SheetError& e) {
            // Named by the file the user asked for, not the temporary one.
            std::string what = e.what();
            const std::string temporary = out.temporaryPath().string();
            // Only a message that begins with the temporary path is renamed; any other message is
            // rethrown as it was.
            if (what.starts_with(temporary))
                what.replace(0, temporary.size(), file.string());
            throw SheetError(what);
        }
    } else {
        writeTimesheetCsv(sheet.rows, sheet.numbers, sheet.staff, encoding,
                          [&out](std::string_view piece) { out.write(piece); });
    }
    // Reached only when neither writer threw.
    out.commit();
}

} // namespace stampora::records
