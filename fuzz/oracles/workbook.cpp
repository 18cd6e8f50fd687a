/*
 * Checks two promises of the workbook writer for a fuzzed timesheet: bookSheetNames gives one
 * usable, distinct sheet name per number, and writeTimesheetXlsx either writes a zip file or
 * refuses with SheetError, and refuses only when the rows or the day span pass the limits in the
 * header. Each broken promise aborts through require or fail.
 */
#include "fuzz/oracles/workbook.h"

#include "fuzz/require.h"
#include "records/sheets/sheet_error.h"
#include "records/sheets/sheet_names.h"
#include "records/sheets/workbook.h"
#include "records/figures/timesheet.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::fuzz {

using namespace stampora::records;

namespace {

// Counts UTF-8 characters by counting the bytes that are not continuation bytes (10xxxxxx), so 明細,
// six bytes, counts as two.
std::size_t characters(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string asciiFolded(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

void checkSheetNames(const Timesheet& sheet)
{
    std::vector<std::string> texts;
    for (const std::uint32_t number : sheet.people)
        texts.push_back(sheet.numbers.text(number));
    const std::vector<std::string> names = bookSheetNames(texts);
    require(names.size() == texts.size(), "not one sheet name per number");
    // Seeded with three names already taken, and every name is compared folded to ASCII lower
    // case, so a number text History collides with history.
    std::set<std::string> taken{"明細", "集計", "history"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string what = shownBytes(name) + " for " + shownBytes(texts[i]);
        require(!name.empty() && characters(name) <= 31, "a sheet name empty or over 31 characters",
                what);
        require(name.find_first_of("[]:*?/\\") == std::string::npos,
                "a sheet name holds a character a sheet name cannot", what);
        require(name.front() != '\'' && name.back() != '\'',
                "a sheet name starts or ends with an apostrophe", what);
        require(taken.insert(asciiFolded(name)).second, "two sheets share a name", what);
    }
}

void checkWorkbook(const Timesheet& sheet, const std::filesystem::path& folder)
{
    const bool tooManyRows = sheet.rows.size() >= sheetRows;
    // The span is to − from + 1 days; with longestBookDays at 1048576 / 2 = 524288, a span of
    // exactly 524288 days already counts as too long.
    const bool tooLong = sheet.days && *sheet.days->to - *sheet.days->from + 1 >= longestBookDays;
    const std::filesystem::path file = folder / "timesheet.xlsx";
    try {
        writeTimesheetXlsx(file, sheet);
    } catch (const SheetError& e) {
        if (!tooManyRows && !tooLong)
            fail("writing the workbook failed", e.what());
        return;
    } catch (const std::exception& e) {
        fail("writing the workbook threw something other than SheetError", e.what());
    }
    // Reached only after a write that succeeded, so a write that should have been refused fails
    // here.
    require(!tooManyRows && !tooLong, "a workbook too large for its sheets was written");
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    require(in && std::string_view(magic, 4) == "PK\x03\x04",
            "the workbook written is no zip file");
}

} // namespace stampora::fuzz
