#include "records/sheets/xlsx_book.h"

#include "records/base/system_reason.h"
#include "records/base/utf8_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace stampora::records {

XlsxBook::XlsxBook(const std::filesystem::path& file) : file_(file)
{
    lxw_workbook_options options{};
    // Rows go to a temporary file as they are written, not into memory.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(file.c_str(), &options);
    if (book_ == nullptr)
        throw SheetError(file.string() + ": ブックを作れません");
}

XlsxBook::~XlsxBook()
{
    if (book_ == nullptr)
        return;
    // Not closed: a failure on the way. Nothing is written; the sheet being
    // written still has its file, the finished ones have none.
    if (current_ != nullptr && current_->optimize_tmpfile != nullptr)
        std::fclose(current_->optimize_tmpfile);
    lxw_workbook_free(book_);
}

void XlsxBook::fail(const std::string& what, int error)
{
    throw SheetError(file_.string() + ": " + what + "（" + systemReason(error) + "）");
}

lxw_worksheet* XlsxBook::addSheet(const std::string& given)
{
    finishSheet();
    const std::string name = outputText(given);
    current_ = workbook_add_worksheet(book_, name.c_str());
    if (current_ == nullptr) {
        const int error = reportedError(messages_.lines());
        if (error != 0)
            fail("シート「" + name + "」を作れません", error);
        throw SheetError(file_.string() + ": シート「" + name + "」を作れません");
    }
    return current_;
}

void XlsxBook::finishSheet()
{
    if (current_ == nullptr)
        return;
    lxw_worksheet* sheet = current_;
    current_ = nullptr;
    if (const int error = spill_.park(sheet))
        fail("作業用の一時ファイルに書き込めません", error);
}

void XlsxBook::repeatRow(lxw_worksheet* sheet, const std::string& name, lxw_row_t row)
{
    printTitles_.push_back({sheet, name, row});
}

// The library keeps the defined names in a list sorted as it writes them,
// and for each name defined walks that list from its head and all the
// sheets to find the one the name is of: for thousands of sheets, time
// that grows with the square of their count. Each sheet's print titles are
// put in that list here, in its order, as the library would store them,
// and quoted, which the library does not do for a name of only letters,
// digits, _ and . (a name such as 305 or A1 unquoted, a spreadsheet finds
// the workbook damaged).
void XlsxBook::definePrintTitles()
{
    if (printTitles_.empty())
        return;
    if (!TAILQ_EMPTY(book_->defined_names))
        throw SheetError(file_.string() + ": 印刷の見出しより前に名前が定義されています");
    struct Title {
        std::string sheetKey; // the library's sort key: the name in lower case
        const PrintTitle* title = nullptr;
    };
    std::vector<Title> order;
    order.reserve(printTitles_.size());
    for (const PrintTitle& title : printTitles_) {
        std::string lower = title.name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        order.push_back({std::move(lower), &title});
    }
    std::sort(order.begin(), order.end(), [](const Title& a, const Title& b) {
        return std::strcmp(a.sheetKey.c_str(), b.sheetKey.c_str()) < 0;
    });
    for (const Title& each : order) {
        std::string quoted = "'";
        for (const char c : each.title->name)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        quoted += "'";
        const std::string row = std::to_string(each.title->row + 1);
        // Freed by the library with the workbook.
        auto* name = static_cast<lxw_defined_name*>(std::calloc(1, sizeof(lxw_defined_name)));
        if (name == nullptr)
            throw std::bad_alloc();
        name->index = static_cast<std::int16_t>(each.title->sheet->index);
        std::snprintf(name->name, sizeof name->name, "_xlnm.Print_Titles");
        std::snprintf(name->app_name, sizeof name->app_name, "%s!_xlnm.Print_Titles",
                      quoted.c_str());
        std::snprintf(name->formula, sizeof name->formula, "%s!$%s:$%s", quoted.c_str(),
                      row.c_str(), row.c_str());
        std::snprintf(name->normalised_name, sizeof name->normalised_name, "print_titles");
        std::snprintf(name->normalised_sheetname, sizeof name->normalised_sheetname, "%s",
                      each.sheetKey.c_str());
        TAILQ_INSERT_TAIL(book_->defined_names, name, list_pointers);
    }
    printTitles_.clear();
}

void XlsxBook::close()
{
    finishSheet();
    definePrintTitles();
    if (const int error = spill_.reopen())
        fail("作業用の一時ファイルを読めません", error);
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    if (error == LXW_NO_ERROR)
        return;
    // The library names the system's reason only in the lines it printed.
    if (const int reason = reportedError(messages_.lines()))
        fail("書き込めません", reason);
    throw SheetError(file_.string() + ": ブックを書き込めません（" + xlsxReason(error) + "）");
}

} // namespace stampora::records
