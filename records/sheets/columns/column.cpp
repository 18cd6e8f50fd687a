/*
 * Turns a Cell into the text every output shows. A blank gives nothing, and words or any set text
 * come out as they are. Counts, durations and moments are formatted by their kind. cellText wraps
 * appendCellText in a fresh string.
 */
#include "records/sheets/columns/column.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"

#include <charconv>

namespace stampora::records {
namespace {

void appendMomentText(std::string& out, std::int64_t minute, CellKind kind)
{
    if (kind == CellKind::Time) {
        appendTimeText(out, minute);
        return;
    }
    appendDateText(out, dayOf(minute));
    if (kind == CellKind::Month) {
        // A Month moment is written as its full date and then loses its last three characters, the
        // separator and the day, so 2003/02/15 becomes 2003/02.
        out.resize(out.size() - 3);
    } else if (kind == CellKind::DateTime) {
        out += ' ';
        appendTimeText(out, minute);
    }
}

} // namespace

void appendCellText(std::string& out, const Cell& cell)
{
    if (cell.blank)
        return;
    // A moment whose text was set, such as 修正日時 with its seconds, shows that text instead of its
    // own.
    if (isWords(cell.kind) || !cell.text.empty()) {
        out += cell.text;
        return;
    }
    switch (cell.kind) {
    // Twenty-four characters are enough for any int64 in decimal, sign included.
    case CellKind::Count: {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, cell.value).ptr);
        return;
    }
    case CellKind::Duration:
        appendDurationText(out, cell.value);
        return;
    case CellKind::Date:
    case CellKind::Time:
    case CellKind::DateTime:
    case CellKind::Month:
        appendMomentText(out, cell.value, cell.kind);
        return;
    default:
        return;
    }
}

std::string cellText(const Cell& cell)
{
    std::string text;
    appendCellText(text, cell);
    return text;
}

} // namespace stampora::records
