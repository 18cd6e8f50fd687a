"""Everyone's 出勤簿 as PDF from the command line, without a display: a month
of a small shop's records written by stampora-records timesheet -o FILE.pdf,
then read back with poppler's tools. One A4 portrait page for each employee
with stamps, each naming its employee, with its days, totals and seal boxes;
what the PDF cannot take (an encoding) refused with nothing written.

    books_pdf_test.py STAMPORA_RECORDS SHOP_MONTH_PY

Exit status 77 (skipped) where poppler's tools are missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

records_program, shop_month = sys.argv[1], sys.argv[2]
for tool in ("pdfinfo", "pdftotext"):
    if shutil.which(tool) is None:
        print(f"skipped: {tool} is not installed: apt-get install poppler-utils")
        sys.exit(77)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


# No window system: the pages must draw without one.
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}

with tempfile.TemporaryDirectory() as work:
    records = os.path.join(work, "records")
    os.mkdir(records)
    subprocess.run([sys.executable, shop_month, records, "2026-11"], check=True)
    pdf = os.path.join(work, "books.pdf")

    done = run([records_program, "timesheet", records, "--month", "2026-11", "-o", pdf], env=env)
    check(done.returncode in (0, 1), f"exit {done.returncode}: {done.stderr}")
    check(os.path.exists(pdf), "no PDF written")
    if os.path.exists(pdf):
        info = run(["pdfinfo", pdf]).stdout
        pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
        check(size and abs(float(size.group(1)) - 595.3) < 2 and abs(float(size.group(2)) - 841.9) < 2,
              f"not A4 portrait: {size.group(0) if size else info}")
        # The shop's employees with stamps in the month, one page each.
        csv = run([records_program, "timesheet", records, "--month", "2026-11", "-o", "-"], env=env).stdout
        numbers = sorted({line.split(",")[0].strip('"\ufeff') for line in csv.splitlines()[1:] if line})
        check(pages == len(numbers), f"{pages} pages for {len(numbers)} employees {numbers}")
        for page in range(1, pages + 1):
            text = run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), pdf, "-"]).stdout
            check(f"社員番号 {numbers[page - 1]}" in text if page <= len(numbers) else False,
                  f"page {page} does not name employee {numbers[page - 1] if page <= len(numbers) else '?'}")
            for word in ("出勤簿", "合計", "本人", "責任者", "2026/11/30"):
                check(word in text, f"page {page} lacks {word}")
        check(not any(name.startswith(".") or name.endswith(".tmp") for name in os.listdir(work)),
              f"a temporary file was left: {os.listdir(work)}")

    # An encoding is for CSV: refused, nothing written.
    other = os.path.join(work, "other.pdf")
    refused = run([records_program, "timesheet", records, "--month", "2026-11", "--encoding", "cp932",
                   "-o", other], env=env)
    check(refused.returncode == 2 and not os.path.exists(other),
          f"--encoding with a PDF: exit {refused.returncode}, {refused.stderr}")
    check("--encoding" in refused.stderr, f"the refusal does not name --encoding: {refused.stderr}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
