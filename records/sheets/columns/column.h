#pragma once

// A column of one of the office side's tables, said once: its title, how a
// row's cell is made, how it lines up and how wide it is at least. The CSV,
// the workbook, the window's tables and the printed 出勤簿 all read the same
// tables (detail_columns.h, total_columns.h, book_columns.h,
// agreement_columns.h, correction_columns.h), so that a column added to one
// shows in every output of it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// What a cell holds, which decides how the workbook writes it (as a number
// of the right format, or as text) and how its text is made.
enum class CellKind {
    Code,     // text kept as typed: an employee number, a name on a correction
    Text,     // words: a name, a note; blank when empty
    Centred,  // a short word shown centred: a weekday, an action
    Count,    // a whole number
    Duration, // minutes, shown as "8:05"
    Date,     // a moment shown as "2003/02/15"
    Time,     // a moment shown as "08:59"
    DateTime, // a moment shown as "2003/02/15 08:59"
    Month,    // a moment shown as "2003/02"
};

// How the window and the printed page line a column's cells up: durations
// and counts on the right, as in a ledger.
enum class Align { Left, Right };

// One cell, made again for each row without a new allocation once its text
// has grown.
struct Cell {
    CellKind kind = CellKind::Text;
    bool blank = true;
    std::int64_t value = 0; // a count, minutes, or a moment's minute
    // The words of Code, Text and Centred; for a moment, when set, the text
    // shown in place of its own (修正日時 keeps its seconds).
    std::string text;

    void clear(CellKind k)
    {
        kind = k;
        blank = true;
        value = 0;
        text.clear();
    }
    void set(CellKind k, std::int64_t v)
    {
        clear(k);
        blank = false;
        value = v;
    }
    void setText(CellKind k, std::string_view words)
    {
        clear(k);
        text.assign(words);
        blank = words.empty();
    }
};

// Whether a kind's cells hold words rather than a number or a moment.
constexpr bool isWords(CellKind kind)
{
    return kind == CellKind::Code || kind == CellKind::Text || kind == CellKind::Centred;
}

// A column of a table whose rows are `Row`s.
template <class Row>
struct Column {
    std::string_view title;
    void (*make)(const Row& row, Cell& cell) = nullptr;
    Align align = Align::Left;
    // The least width in characters of the workbook's standard font; 0 for
    // as wide as its title and its texts.
    double width = 0;
    // The column of the 出勤簿's days this one's cells stand under, by its
    // title; empty when it is not on the book. Totals and the list of
    // corrections under the days use it.
    std::string_view under = {};
};

template <class Row>
using Columns = std::span<const Column<Row>>;

// The text a cell shows: the CSV's field, the window's cell, the printed
// page's, and the measure of the workbook's widths.
void appendCellText(std::string& out, const Cell& cell);
std::string cellText(const Cell& cell);

// The titles of a table, in order.
template <class Row>
std::vector<std::string_view> columnTitles(Columns<Row> columns)
{
    std::vector<std::string_view> titles;
    titles.reserve(columns.size());
    for (const Column<Row>& column : columns)
        titles.push_back(column.title);
    return titles;
}

// The text of one cell of a row.
template <class Row>
std::string columnText(const Column<Row>& column, const Row& row)
{
    Cell cell;
    column.make(row, cell);
    return cellText(cell);
}

// A row's texts under its table's titles.
template <class Row>
std::vector<std::string> rowTexts(Columns<Row> columns, const Row& row)
{
    std::vector<std::string> texts;
    texts.reserve(columns.size());
    Cell cell;
    for (const Column<Row>& column : columns) {
        column.make(row, cell);
        texts.push_back(cellText(cell));
    }
    return texts;
}

// The place of the column titled `title`, or columns.size() when none is.
template <class Row>
std::size_t columnPlace(Columns<Row> columns, std::string_view title)
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].title == title)
            return c;
    return columns.size();
}

} // namespace stampora::records
