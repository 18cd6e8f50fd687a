#!/bin/sh
# The built stampora-timesheet in its own X server, used as a clerk uses it:
# opened on a folder whose .dat ends in a torn line and whose .bak lacks a
# record, both must show in 確認; a click steps to last month, whose 明細,
# read through the accessibility bus as a screen reader reads it, must be
# the CSV stampora-records writes; a workbook and a PDF are saved through the
# file dialog by typing their paths, and read back; then the real clock
# stamps into the folder and the window must show the new row by itself;
# that open shift is corrected through 修正, its fields found on the
# accessibility bus, and 明細, 修正履歴 and a saved workbook show it.
#
#   end_to_end_test.sh TIMESHEET CLOCK ATSPI_TEXTS STAMPORA_RECORDS SAMPLE_TOOL PYTHON READ_XLSX
#
# Exits 77 (skipped) only when there is no Xvfb to run it in.
set -u
program=$1
clock=$2
reader=$3
records=$4
sample=$5
python=$6
read_xlsx=$7

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed (scripts/setup installs it)"
    exit 77
fi
for tool in xdotool dbus-daemon dbus-send pdfinfo pdftotext; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (scripts/setup installs it)"
        exit 1
    fi
done

. "$(dirname "$0")/../support/live_session.sh"

fail() {
    echo "FAIL: $*"
    for log in texts table timesheet.err clock.err; do
        if [ -s "$work/$log" ]; then
            echo "--- $log:"
            tail -n 40 "$work/$log"
        fi
    done
    exit 1
}

start_xvfb 1280x1024
DISPLAY=$x_display
export DISPLAY
start_accessibility_bus
# Nothing remembered from elsewhere, nothing left behind.
XDG_CONFIG_HOME=$work/config
export XDG_CONFIG_HOME

this_month=$(date +%Y-%m)
last_month=$(date -d "$(date +%Y-%m-01) -1 day" +%Y-%m)
mkdir "$work/records" "$work/out"
"$sample" --sample "$work/records" "$last_month" || fail "cannot write the sample folder"

"$program" --month "$this_month" "$work/records" >"$work/timesheet.out" 2>"$work/timesheet.err" &
started $!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^勤務表$' | head -n 1)
[ -n "$window" ] || fail "the window 勤務表 did not appear"

texts() { "$reader" stampora-timesheet >"$work/texts" 2>/dev/null; }
table() { "$reader" stampora-timesheet --table "$1" >"$work/table" 2>/dev/null; }
# The table's lines hold the given text.
table_has() { table "$1" && grep -Fq "$2" "$work/table"; }
# Clicks the middle of a control found by its role and name.
click_control() {
    texts
    box=$(grep -F "$1|" "$work/texts" | grep -F "|$2" | head -n 1 | cut -d'|' -f2)
    [ -n "$box" ] || fail "no $1 '$2' on the accessibility bus"
    x=$(echo "$box" | cut -d, -f1) y=$(echo "$box" | cut -d, -f2)
    w=$(echo "$box" | cut -d, -f3) h=$(echo "$box" | cut -d, -f4)
    xdotool mousemove --sync --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}

# 確認: the torn last line of .dat and the record .bak lacks, with file and line.
within 200 table_has 確認 "stampora.dat	281	途中で切れた行" \
    || fail "確認 does not show the torn line of stampora.dat"
grep -q "stampora.dat	10	控えの食い違い	[^	]*	stampora.dat 10行目 / stampora.bak なし / stampora.bak1 10行目" \
    "$work/table" || fail "確認 does not show the copy difference"
texts
# Both lie in last month: the line on top, of this month, names them apart.
grep -Fq "この期間の数字に影響しないもの: 期間外の読めない行 1、期間外の控えの食い違い 1" "$work/texts" \
    || fail "the line on top does not name last month's findings apart from this month's figures"

# One month back with the ◀ button.
click_control "push button" "前の月"
"$records" timesheet "$work/records" --month "$last_month" -o - 2>/dev/null >"$work/cli.csv"
# The CSV's rows as tab-separated cells, the apostrophe that defuses a
# formula-like number taken off as the window shows the number itself.
"$python" -c '
import csv, re, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for row in csv.reader(f):
        row[0] = re.sub(r"^'"'"'(?=[=+@-])", "", row[0])
        print("\t".join(row))' "$work/cli.csv" >"$work/cli.tsv" || fail "cannot read the CSV"
[ "$(wc -l <"$work/cli.tsv")" -gt 50 ] || fail "the command line's CSV has too few rows"
# The window marks a 注意 for the eye (✖ 要修正：, △); its words are the CSV's.
same_detail() {
    table 明細 && sed -E -i 's/\t(✖ 要修正：|△ )([^\t]*)$/\t\2/' "$work/table" \
        && cmp -s "$work/table" "$work/cli.tsv"
}
within 200 same_detail || {
    diff "$work/cli.tsv" "$work/table" | head -n 20
    fail "明細 read over the accessibility bus is not the CSV of stampora-records"
}

# Saves through the dialog: the path typed into it.
save_through_dialog() { # BUTTON PATH
    click_control "push button" "$1"
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$dialog" ] || fail "no save dialog titled $1"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    within 200 test -s "$2" || fail "$1 wrote nothing to $2"
}
save_through_dialog "Excel に保存" "$work/out/window.xlsx"
"$records" timesheet "$work/records" --month "$last_month" -o "$work/out/cli.xlsx" 2>/dev/null
"$python" "$read_xlsx" "$work/out/window.xlsx" >"$work/window.cells" || fail "openpyxl cannot read the workbook"
"$python" "$read_xlsx" "$work/out/cli.xlsx" >"$work/cli.cells"
cmp -s "$work/window.cells" "$work/cli.cells" || {
    diff "$work/cli.cells" "$work/window.cells" | head -n 20
    fail "the workbook differs from the one stampora-records writes"
}

save_through_dialog "PDF に保存" "$work/out/books.pdf"
table 集計
employees=$(tail -n +2 "$work/table" | cut -f1 | sort -u | wc -l)
pages=$(pdfinfo "$work/out/books.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = "$employees" ] || fail "the PDF has $pages pages for $employees employees in 集計"
pdftotext "$work/out/books.pdf" "$work/books.txt"
for number in $(tail -n +2 "$work/table" | cut -f1 | sort -u); do
    grep -q "$number" "$work/books.txt" || fail "no 出勤簿 of $number in the PDF"
done

# Back to this month, then the clock stamps 305 in: the window follows by itself.
click_control "push button" "次の月"
"$records" timesheet "$work/records" --month "$this_month" -o - 2>/dev/null | tail -n +2 >"$work/before.csv"
(cd "$work/records" && exec "$clock") >/dev/null 2>"$work/clock.err" &
started $!
clock_pid=$!
clock_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^stampora10$' | head -n 1)
[ -n "$clock_window" ] || fail "the clock's window did not appear"
clock_click() { xdotool mousemove --sync --window "$clock_window" "$1" "$2" click 1; }
clock_click $clock_entry_x $clock_entry_y
xdotool type --delay 60 305
clock_click $clock_in_x $clock_in_y
clock_click $clock_record_x $clock_record_y
today=$(date +%Y/%m/%d)
follows() { table 明細 && grep -q "^305		$today	[0-2][0-9]:[0-5][0-9]	" "$work/table"; }
within 150 follows || fail "the window did not show 305's new 出勤 of today by itself"
rows=$(tail -n +2 "$work/table" | wc -l)
[ "$rows" -eq $(($(wc -l <"$work/before.csv") + 1)) ] || fail "明細 has $rows rows, not one more than before"
ls "$work/records" | grep -qv '^stampora\.\(dat\|bak\|bak1\)$' && fail "something was created in the record folder"

# 305's open shift of today, chosen in 明細 by the keyboard, corrected with
# Ctrl+E: the dialog offers its 退勤; a reason and a name typed, OK. The
# clock closed first, so that the keys go to the window under the pointer.
kill "$clock_pid"
wait "$clock_pid" 2>/dev/null
click_control text 社員番号で絞り込み
xdotool type --delay 20 305
# Past 要修正のみ, beside the filter, to the table.
xdotool key Tab Tab Home
xdotool key --clearmodifiers ctrl+e
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^打刻の修正$' | head -n 1)
[ -n "$dialog" ] || fail "Ctrl+E did not open the dialog 修正"
click_in_dialog() { # ROLE NAME
    texts
    box=$(grep -F "$1|" "$work/texts" | grep -F "|$2" | tail -n 1 | cut -d'|' -f2)
    [ -n "$box" ] || fail "no $1 '$2' in the dialog on the accessibility bus"
    # The dialog's extents come with a size that is not the control's:
    # its top left corner, a little inside.
    x=$(echo "$box" | cut -d, -f1) y=$(echo "$box" | cut -d, -f2)
    xdotool mousemove --sync --window "$dialog" $((x + 8)) $((y + 8)) click 1
}
click_in_dialog text 理由
xdotool type --delay 20 "forgot to clock out"
click_in_dialog text 修正者
xdotool type --delay 20 "office"
click_in_dialog "push button" OK
corrected() { table 明細 && grep -q "^305	[^	]*	$today	.*修正\$" "$work/table"; }
within 150 corrected || fail "明細 does not show 305's row of today corrected"
table_has 修正履歴 "追加	305	$today" || fail "修正履歴 does not list the correction"
save_through_dialog "Excel に保存" "$work/out/corrected.xlsx"
"$python" "$read_xlsx" "$work/out/corrected.xlsx" >"$work/corrected.cells" || fail "openpyxl cannot read the workbook"
grep -Fq "修正履歴	H2	text forgot to clock out" "$work/corrected.cells" \
    || fail "the workbook has no 修正履歴 sheet with the correction"
ls "$work/records" | grep -qv '^stampora\.\(dat\|bak\|bak1\)$\|^stampora-corrections\.csv$' \
    && fail "something but the corrections file was created in the record folder"

echo "ok: 確認 showed the torn line and the difference; 明細 of $last_month equals the CSV; the workbook equals the command line's; the PDF has $pages pages for $employees employees; a stamp of the clock showed up by itself; its open shift was corrected through 修正 and shows in 明細, 修正履歴 and the workbook"
