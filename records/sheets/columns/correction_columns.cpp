/*
 * Defines the two tables corrections show in: the eight-column 修正履歴 and the five-column list under
 * an attendance book. Each entry of the book list names in `under` the day column it stands
 * beneath. Cells come straight from the Correction's fields. 修正日時 is a DateTime cell that carries
 * its own text, so its seconds survive into every output.
 */
#include "records/sheets/columns/correction_columns.h"

#include "records/sheets/cell_texts.h"
#include "records/sheets/correction_texts.h"

#include <array>

namespace stampora::records {
namespace {

// 修正日時 as a moment, its text keeping the file's seconds.
void madeAtCell(const Correction& c, Cell& cell)
{
    // value is madeAtMinute's minute, which the workbook writes as the moment. The text rebuilds
    // the date and minute from that value and then adds the seconds.
    cell.set(CellKind::DateTime, madeAtMinute(c));
    appendDateText(cell.text, dayOf(cell.value));
    cell.text += ' ';
    appendTimeText(cell.text, cell.value);
    // The three characters from place 16 are the separator and the two digits of the seconds,
    // after the hour at 11 and the minute at 14 that madeAtMinute reads.
    cell.text += c.madeAt.substr(16, 3);
}

// A member pointer picks the string field at compile time, so each table entry stays a plain
// function pointer in a constexpr array.
template <std::string Correction::*Field>
void codeCell(const Correction& c, Cell& cell)
{
    cell.setText(CellKind::Code, c.*Field);
}

void actionCell(const Correction& c, Cell& cell) { cell.setText(CellKind::Centred, actionWord(c.action)); }
void kindCell(const Correction& c, Cell& cell) { cell.setText(CellKind::Centred, statusWord(c.kind)); }
void minuteCell(const Correction& c, Cell& cell) { cell.set(CellKind::DateTime, c.minute); }

constexpr std::array<Column<Correction>, 8> todays{{
    {"修正日時", madeAtCell},
    {"修正者", codeCell<&Correction::by>},
    {"ログイン", codeCell<&Correction::login>},
    {"操作", actionCell},
    {"社員番号", codeCell<&Correction::number>},
    {"日時", minuteCell},
    {"区分", kindCell},
    {"理由", codeCell<&Correction::reason>},
}};

// Texts on the book, so that 日時 runs on over 曜日 and 理由 over the
// figures' columns.
constexpr std::array<Column<Correction>, 5> bookColumns{{
    {"日時", minuteCell, Align::Left, 0, "日付"},
    {"操作", actionCell, Align::Left, 0, "出勤"},
    {"区分", kindCell, Align::Left, 0, "退勤"},
    {"理由", codeCell<&Correction::reason>, Align::Left, 0, "外出回数"},
    {"修正者", codeCell<&Correction::by>, Align::Left, 0, "注意"},
}};

} // namespace

Columns<Correction> correctionHistoryColumns() { return todays; }
Columns<Correction> bookCorrectionColumns() { return bookColumns; }

std::vector<std::string> correctionTexts(const Correction& correction, Columns<Correction> columns)
{
    return rowTexts(columns, correction);
}

} // namespace stampora::records
