#pragma once

// The workbook itself, over libxlsxwriter: its sheets added one after the
// other, their print titles, and the close that writes it, with every
// failure a SheetError naming the file and the system's reason.
#include "records/sheets/library_messages.h"
#include "records/sheets/sheet_error.h"
#include "records/sheets/sheet_spill.h"

#include <filesystem>
#include <string>
#include <vector>

#include <xlsxwriter.h>

namespace stampora::records {

// A workbook that is closed, and so written, exactly once; unclosed, it
// is let go without writing anything. Its sheets are written one after
// the other: a sheet is finished when the next one is added, and holds no
// open file from then on. The library's own messages never reach standard
// error; what went wrong is in the SheetError.
// The library's reason in the clerk's words: its own texts are English.
// The failures of files and memory are said plainly; the rest, which
// only a fault of this program causes, keep the library's text beside.
std::string xlsxReason(lxw_error error);

class XlsxBook {
public:
    explicit XlsxBook(const std::filesystem::path& file);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_workbook* get() const { return book_; }
    const std::filesystem::path& file() const { return file_; }
    lxw_worksheet* addSheet(const std::string& name);
    // Row `row` of `sheet`, named `name`, heads each of its printed pages.
    void repeatRow(lxw_worksheet* sheet, const std::string& name, lxw_row_t row);
    void close();

private:
    struct PrintTitle {
        lxw_worksheet* sheet = nullptr;
        std::string name;
        lxw_row_t row = 0;
    };

    void finishSheet();
    void definePrintTitles();
    [[noreturn]] void fail(const std::string& what, int error);

    LibraryMessages messages_;
    SheetSpill spill_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* current_ = nullptr;
    std::vector<PrintTitle> printTitles_;
    std::filesystem::path file_;
};

} // namespace stampora::records
