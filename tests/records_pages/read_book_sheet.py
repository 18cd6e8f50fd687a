"""Prints the days of an attendance book's sheet as a reader sees them: one
line a day, its cells' texts as their number formats show them, then the
colour the line is filled with (empty for none, "mixed" when its cells
disagree), tab-separated. The days run from under the 日付 header to the
first row without a date. With "totals" after the sheet's name, prints
instead each month's totals under 合計 as header=value pairs, sorted, then
the seals: their heading and the names of their boxes."""
import datetime
import sys

import openpyxl

SHOWN = {"yyyy/mm": "%Y/%m", "yyyy/mm/dd": "%Y/%m/%d", "hh:mm": "%H:%M", "yyyy/mm/dd hh:mm": "%Y/%m/%d %H:%M"}


def shown(cell):
    value = cell.value
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        return value.strftime(SHOWN[cell.number_format])
    if isinstance(value, datetime.timedelta):
        minutes = round(value.total_seconds() / 60)
        return f"{minutes // 60}:{minutes % 60:02d}"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def fill(cell):
    if cell.fill is None or cell.fill.fill_type != "solid":
        return ""
    return str(cell.fill.fgColor.rgb)[-6:].upper()


sheet = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
rows = list(sheet.iter_rows())
if sys.argv[3:] == ["totals"]:
    at = next(i for i, row in enumerate(rows) if row[0].value == "合計")
    names = [cell.value for cell in rows[at + 1]]
    for row in rows[at + 2:]:
        if row[0].value is None:
            break
        print("\t".join(sorted(f"{name}={shown(cell)}" for name, cell in zip(names, row) if name)))
    for i, row in enumerate(rows):
        for cell in row:
            if cell.value == "確認印":
                boxes = [shown(c) for c in rows[i + 1] if c.value is not None]
                print("確認印\t" + "\t".join(boxes))
    sys.exit(0)
header = next(i for i, row in enumerate(rows) if row[0].value == "日付")
for row in rows[header + 1:]:
    if row[0].value is None:
        break
    fills = {fill(cell) for cell in row}
    print("\t".join(shown(cell) for cell in row) + "\t" + (fills.pop() if len(fills) == 1 else "mixed"))
