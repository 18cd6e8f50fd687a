#pragma once

// A workbook's sheets over libxlsxwriter: the formats every sheet shares,
// and a sheet written top to bottom with its cells, column widths and
// print setup. Every failure is a SheetError
// naming the file. Knows nothing of timesheets.
#include "records/sheets/sheet_error.h"
#include "records/sheets/xlsx_book.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <xlsxwriter.h>

namespace stampora::records {

// The formats of a table's cells; table cells carry thin borders, so a
// printed sheet shows its tables ruled and nothing else.
struct CellFormats {
    lxw_format* text = nullptr;
    lxw_format* plain = nullptr; // a count, a flag, or nothing
    lxw_format* centred = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* month = nullptr;
    lxw_format* duration = nullptr;
};

// The formats every sheet shares.
struct XlsxFormats {
    explicit XlsxFormats(lxw_workbook* book);

    lxw_format* header = nullptr;
    lxw_format* title = nullptr;
    lxw_format* label = nullptr;
    lxw_format* subtitle = nullptr;
    lxw_format* numberTitle = nullptr; // an employee number beside a title
    lxw_format* seal = nullptr;
    CellFormats cells;
    CellFormats dayOff; // shaded as an attendance book's legal day off
    CellFormats limit;  // shaded as a month that crosses a 36協定 limit
};

// How a moment shows: "2003/02/15", "08:00", both, or "2003/02".
enum class MomentShown { Date, Time, DateTime, Month };

// One sheet, written top to bottom as the workbook's constant memory asks.
class XlsxSheet {
public:
    XlsxSheet(XlsxBook& book, const std::string& name, const XlsxFormats& formats);

    const XlsxFormats& formats() const { return formats_; }

    // Empty text is a blank cell, ruled when its format is.
    void text(lxw_row_t r, lxw_col_t c, const std::string& value, lxw_format* format = nullptr);
    void blank(lxw_row_t r, lxw_col_t c, lxw_format* format);
    void number(lxw_row_t r, lxw_col_t c, double value, const CellFormats& cells);
    void moment(lxw_row_t r, lxw_col_t c, std::int64_t minute, MomentShown shown,
                const CellFormats& cells);
    void duration(lxw_row_t r, lxw_col_t c, std::int64_t minutes, const CellFormats& cells);
    // A header row of titles (string_views), from the first column; an empty
    // title is a blank header cell.
    template <class Titles>
    void header(lxw_row_t r, const Titles& headers)
    {
        lxw_col_t c = 0;
        for (const std::string_view title : headers) {
            text(r, c++, std::string(title), formats_.header);
        }
    }
    void rowHeight(lxw_row_t r, double points);
    void freezeRows(lxw_row_t rows);
    void filter(lxw_row_t first, lxw_row_t last, lxw_col_t lastColumn);

    // Column widths in characters, with `padding` beside the text (room for
    // a filter's button, where there is one).
    template <class Widths>
    void widths(const Widths& characters, double padding)
    {
        lxw_col_t c = 0;
        for (const double width : characters)
            columnWidth(c++, width + padding);
    }

    // On A4, one page wide (and at most `tall` pages tall, 0 for any),
    // the header row `repeated` on every page, with a page header.
    void printSetup(bool landscape, lxw_row_t repeated, std::uint16_t tall,
                    const std::string& pageHeader);

private:
    void columnWidth(lxw_col_t c, double characters);

    XlsxBook& book_;
    std::string name_;
    lxw_worksheet* sheet_ = nullptr;
    const XlsxFormats& formats_;
    const std::filesystem::path& file_;
};

// A page header of three parts, each shown as it is written; Excel allows
// 255 characters in all.
std::string pageHeader(const std::string& left, const std::string& centre, const std::string& right);

// Excel's column width, in characters of its standard font: a character of
// East Asian width counts two.
double displayWidth(std::string_view utf8);

} // namespace stampora::records
