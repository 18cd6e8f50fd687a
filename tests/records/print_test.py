"""The workbook as a clerk prints it: a month of a small shop's records made
into a timesheet by stampora-records, opened by a real spreadsheet program
(LibreOffice, headless) and printed to PDF, then read back page by page.
Every sheet must print one A4 page wide with its header row on every page
(明細, 集計 and 36協定 landscape, 出勤簿 portrait), and a month's 出勤簿 on
one page with every day, its totals and the two seal boxes. With a 社員名簿, each
出勤簿 page names its employee, and one who never stamped gets a blank book.

    print_test.py STAMPORA_RECORDS SHOP_MONTH_PY

Exit status 77 (skipped) where LibreOffice or poppler's tools are missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

records_program, shop_month = sys.argv[1], sys.argv[2]
SKIP = 77

soffice = shutil.which("soffice") or shutil.which("libreoffice")
if soffice is None:
    print("skipped: LibreOffice (soffice) is not installed: apt-get install libreoffice-calc-nogui")
    sys.exit(SKIP)
for tool in ("pdfinfo", "pdftotext"):
    if shutil.which(tool) is None:
        print(f"skipped: {tool} is not installed: apt-get install poppler-utils")
        sys.exit(SKIP)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{args[0]} failed ({result.returncode}): {result.stdout}{result.stderr}")
    return result.stdout


def pdf_pages(pdf):
    """(width, height, text) of every page."""
    count = int(re.search(r"^Pages:\s+(\d+)", run(["pdfinfo", pdf]), re.M).group(1))
    pages = []
    for n in range(1, count + 1):
        info = run(["pdfinfo", "-f", str(n), "-l", str(n), pdf])
        size = re.search(r"Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+)", info)
        text = run(["pdftotext", "-f", str(n), "-l", str(n), "-layout", pdf, "-"])
        pages.append((float(size.group(1)), float(size.group(2)), text))
    return pages


def printed(work, records, *options):
    """The timesheet of `records` printed by LibreOffice: its pages."""
    book = os.path.join(work, "timesheet.xlsx")
    run([records_program, "timesheet", records, *options, "-o", book])
    # A profile of its own, so that no other LibreOffice's settings or lock
    # take part.
    profile = "file://" + os.path.join(work, "profile")
    run([soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
         "--convert-to", "pdf", "--outdir", work, book], timeout=300)
    return pdf_pages(os.path.join(work, "timesheet.pdf"))


A4_SHORT, A4_LONG = 595.3, 841.9


def is_a4(width, height, landscape):
    expected = (A4_LONG, A4_SHORT) if landscape else (A4_SHORT, A4_LONG)
    return abs(width - expected[0]) < 2 and abs(height - expected[1]) < 2


def sheet_of(text):
    """The sheet a page belongs to, from its page header."""
    first = next((line for line in text.splitlines() if line.strip()), "")
    if "勤務表 明細" in first:
        return "明細"
    if "勤務表 集計" in first:
        return "集計"
    if "勤務表 36協定" in first:
        return "36協定"
    match = re.search(r"出勤簿\s+社員番号 (\S+)", first)
    return "出勤簿 " + match.group(1) if match else "?"


def check_sheets(pages, what):
    """Each page one A4 wide with its sheet's header row; returns the
    pages per sheet in print order."""
    sheets = {}
    for number, (width, height, text) in enumerate(pages, 1):
        sheet = sheet_of(text)
        sheets.setdefault(sheet, []).append(text)
        where = f"{what}: page {number} ({sheet})"
        check(sheet != "?", f"{where}: no page header naming its sheet")
        check(is_a4(width, height, landscape=not sheet.startswith("出勤簿")),
              f"{where}: not A4 {'portrait' if sheet.startswith('出勤簿') else 'landscape'}"
              f" but {width:.0f} x {height:.0f} pt")
        # One page wide: the header row's first and last columns both on the
        # page, repeated on every page.
        first, last = (("日付", "注意") if sheet.startswith("出勤簿")
                       else ("社員番号", "上限") if sheet in ("集計", "36協定")
                       else ("社員番号", "注"))
        header = next((line for line in text.splitlines() if first in line), "")
        check(first in header and last in header,
              f"{where}: the header row is not whole on the page: {header.strip()!r}")
    return sheets


employees = ["101", "102", "103", "104", "105", "106", "201", "202", "900"]

with tempfile.TemporaryDirectory(prefix="stampora-print-") as work:
    records = os.path.join(work, "records")
    run([sys.executable, shop_month, records, "2026-11"])
    run([sys.executable, shop_month, os.path.join(work, "december"), "2026-12"])
    for name in ("stampora.dat", "stampora.bak", "stampora.bak1"):
        with open(os.path.join(records, name), "ab") as out, \
                open(os.path.join(work, "december", name), "rb") as more:
            out.write(more.read())

    month = printed(work, records, "--month", "2026-11")
    sheets = check_sheets(month, "a month")
    check(list(sheets) == ["明細", "集計", "36協定"] + [f"出勤簿 {n}" for n in employees],
          f"a month: sheets printed in the order {list(sheets)}")
    check(len(sheets.get("集計", [])) == 1, "a month: 集計 is not one page")
    # The agreement year from April: twelve months of each employee.
    agreement = "".join(sheets.get("36協定", []))
    for n in employees:
        months = re.findall(rf"^\s*{n}\s+(20\d\d/\d\d)", agreement, re.M)
        check(months == [f"2026/{m:02}" for m in range(4, 13)] + [f"2027/{m:02}" for m in range(1, 4)],
              f"a month: 36協定 of {n} shows the months {months}")
    detail_rows = sum(len(re.findall(r"^\s*\d{3}\s+2026/11/\d\d", t, re.M))
                      for t in sheets.get("明細", []))
    check(detail_rows > 150, f"a month: only {detail_rows} rows of 明細 printed")
    for n in employees:
        pages = sheets.get(f"出勤簿 {n}", [])
        check(len(pages) == 1, f"a month: 出勤簿 {n} on {len(pages)} pages")
        text = "".join(pages)
        days = re.findall(r"^\s*2026/11/(\d\d)\s*[日月火水木金土]", text, re.M)
        check(sorted(set(days)) == [f"{d:02}" for d in range(1, 31)],
              f"a month: 出勤簿 {n} lacks days: {sorted(set(days))}")
        for must in ("合計", "60時間超", "注意のある行", "要修正", "設定", "2026/11/01〜2026/11/30"):
            check(must in text, f"a month: 出勤簿 {n} lacks {must}")
        # Two seals under their heading: the employee's, then the one in charge.
        check(re.search(r"確認印\s+本人\s+責任者", text) is not None,
              f"a month: 出勤簿 {n} lacks the seals 本人 and 責任者 under 確認印")

    # Two months: each book runs on, still one page wide, its header row
    # on each page; 集計 has a line per month.
    shutil.rmtree(os.path.join(work, "profile"), ignore_errors=True)
    two = printed(work, records, "--from", "2026-11-01", "--to", "2026-12-31")
    sheets = check_sheets(two, "two months")
    for n in employees:
        pages = sheets.get(f"出勤簿 {n}", [])
        check(len(pages) >= 2, f"two months: 出勤簿 {n} on {len(pages)} page")
        text = "".join(pages)
        check("2026/12/31" in text and "2026/11/01" in text, f"two months: 出勤簿 {n} lacks days")
        check(len(re.findall(r"2026/1[12]\s", text)) >= 2, f"two months: 出勤簿 {n} lacks a month's totals")

    # With a 社員名簿: a name on each 出勤簿 page, at its head and in its
    # page header, and 301, employed but without a stamp, on a page of his own.
    staff = os.path.join(work, "staff.csv")
    surnames = ["山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "加藤"]
    names = {n: f"{surnames[i]} 花子" for i, n in enumerate(employees + ["301"])}
    with open(staff, "w", encoding="utf-8-sig", newline="") as out:
        out.write("社員番号,氏名\r\n" + "".join(f"{n},{name}\r\n" for n, name in names.items()))
    shutil.rmtree(os.path.join(work, "profile"), ignore_errors=True)
    named = printed(work, records, "--month", "2026-11", "--staff", staff)
    sheets = check_sheets(named, "with names")
    everyone = sorted(names, key=int)
    check(list(sheets) == ["明細", "集計", "36協定"] + [f"出勤簿 {n}" for n in everyone],
          f"with names: sheets printed in the order {list(sheets)}")
    for n in everyone:
        pages = sheets.get(f"出勤簿 {n}", [])
        check(len(pages) == 1, f"with names: 出勤簿 {n} on {len(pages)} pages")
        for page in pages:
            header = next((line for line in page.splitlines() if line.strip()), "")
            check(names[n] in header, f"with names: 出勤簿 {n}'s page header lacks the name: {header!r}")
            check(page.count(names[n]) >= 2, f"with names: 出勤簿 {n} lacks the name at its head")
    blank = "".join(sheets.get("出勤簿 301", []))
    check(len(set(re.findall(r"^\s*2026/11/(\d\d)", blank, re.M))) == 30,
          "with names: 301's blank 出勤簿 lacks days")
    check(not re.search(r"\d\d:\d\d", blank.split("合計")[0]), "with names: 301's 出勤簿 has a time")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"printed: a month on {len(month)} pages, two months on {len(two)} pages,"
      f" with names on {len(named)} pages")
