"""Prints the days of an attendance book's sheet as a reader sees them: one
line a day, its cells' texts as their number formats show them, then the
colour the line is filled with (empty for none, "mixed" when its cells
disagree), tab-separated. The days run from under the 日付 header to the
first row without a date."""
import datetime
import sys

import openpyxl

SHOWN = {"yyyy/mm/dd": "%Y/%m/%d", "hh:mm": "%H:%M", "yyyy/mm/dd hh:mm": "%Y/%m/%d %H:%M"}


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
header = next(i for i, row in enumerate(rows) if row[0].value == "日付")
for row in rows[header + 1:]:
    if row[0].value is None:
        break
    fills = {fill(cell) for cell in row}
    print("\t".join(shown(cell) for cell in row) + "\t" + (fills.pop() if len(fills) == 1 else "mixed"))
