"""Prints an .xlsx workbook as a spreadsheet reads it: for each sheet its
frozen pane, filter, print setup, column widths and the centre of its page
header, then every cell that holds a value, with the type the reader gives
it and its number format, one a line."""
import datetime
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
print("sheets\t" + ",".join(book.sheetnames))
for sheet in book.worksheets:
    print(f"{sheet.title}\tfreeze\t{sheet.freeze_panes}")
    print(f"{sheet.title}\tfilter\t{sheet.auto_filter.ref}")
    setup = sheet.page_setup
    print(f"{sheet.title}\tprint\tpaper {setup.paperSize} {setup.orientation}"
          # Left out, each is 1.
          f" fit {1 if setup.fitToWidth is None else setup.fitToWidth}"
          f"x{1 if setup.fitToHeight is None else setup.fitToHeight}"
          f" fit-to-page {sheet.sheet_properties.pageSetUpPr.fitToPage}"
          f" titles {sheet.print_title_rows}")
    print(f"{sheet.title}\theader\t{sheet.oddHeader.center.text}")
    for letter, column in sorted(sheet.column_dimensions.items()):
        print(f"{sheet.title}\twidth {letter}\t{column.width:.0f}")
    for row in sheet.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                text = f"datetime {value:%Y-%m-%d %H:%M}"
            elif isinstance(value, datetime.timedelta):
                text = f"duration {round(value.total_seconds() / 60)}min"
            elif isinstance(value, str):
                text = f"text {value}"
            elif isinstance(value, (int, float)):
                text = f"number {value:g}"
            else:
                text = f"{type(value).__name__} {value}"
            print(f"{sheet.title}\t{cell.coordinate}\t{text} [{cell.number_format}]")
