#!/bin/sh
# stampora-timesheet as a native client of a Wayland-only weston (no
# XWayland, no DISPLAY) on a HiDPI output: weston's X11 backend in Xvfb at
# scale 2, so the window is drawn at twice its pixels. weston's protocol log
# must show the title and application id; the 明細 read over the
# accessibility bus must hold the rows stampora-records gives; every button,
# label, box and table must lie inside the window, and no two controls may
# overlap.
#
#   wayland_test.sh TIMESHEET ATSPI_TEXTS STAMPORA_RECORDS SAMPLE_TOOL
#
# Exits 77 (skipped) when weston or Xvfb is not installed.
set -u
program=$1
reader=$2
records=$3
sample=$4

for tool in weston Xvfb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

. "$(dirname "$0")/../support/live_session.sh"

fail() {
    echo "FAIL: $*"
    for log in weston.out app.err texts table; do
        if [ -s "$work/$log" ]; then
            echo "--- $log:"
            tail -n 30 "$work/$log"
        fi
    done
    exit 1
}

start_xvfb 2600x1700
start_accessibility_bus
XDG_CONFIG_HOME=$work/config
export XDG_CONFIG_HOME

mkdir -m 700 "$work/runtime"
DISPLAY=$x_display XDG_RUNTIME_DIR=$work/runtime weston --no-config \
    --backend=x11-backend.so --use-pixman --width=2560 --height=1600 --scale=2 \
    --shell=kiosk-shell.so --socket=timesheet-test --idle-time=0 \
    --logger-scopes=log,proto --log="$work/weston.log" >"$work/weston.out" 2>&1 &
started $!
within 100 test -S "$work/runtime/timesheet-test" || fail "weston did not start"

mkdir "$work/records"
"$sample" --sample "$work/records" 2026-11 || fail "cannot write the sample folder"
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=timesheet-test \
    "$program" --month 2026-11 "$work/records" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
started "$app_pid"

logged() { grep -qF "$1" "$work/weston.log"; }
within 200 logged '.set_title("勤務表")' || fail "no window titled 勤務表 reached weston"
logged '.set_app_id("org.stampora.Timesheet")' || fail "the application id is not org.stampora.Timesheet"
within 100 logged '.ack_configure(' || fail "the window did not answer weston's configure"
# Drawn at the output's scale: a buffer scale of 2.
within 100 logged '.set_buffer_scale(2)' || fail "the window did not draw at scale 2"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

"$records" timesheet "$work/records" --month 2026-11 -o - 2>/dev/null | tail -n +2 | wc -l >"$work/expected"
rows() { "$reader" stampora-timesheet --table 明細 >"$work/table" 2>/dev/null \
    && [ "$(tail -n +2 "$work/table" | wc -l)" -eq "$(cat "$work/expected")" ]; }
within 200 rows || fail "明細 over the accessibility bus does not hold the $(cat "$work/expected") rows of stampora-records"

"$reader" stampora-timesheet >"$work/texts" 2>/dev/null || fail "nothing on the accessibility bus"
python3 - "$work/texts" <<'PY' || fail "controls are clipped or overlap (above)"
import sys
frame = None
controls = []
for line in open(sys.argv[1], encoding="utf-8"):
    role, box, text = line.rstrip("\n").split("|", 2)
    x, y, w, h = map(int, box.split(","))
    if role == "frame" and frame is None:
        frame = (x, y, w, h)
    elif role in ("push button", "label", "combo box", "radio button", "table", "page tab list") and w > 0:
        controls.append((role, text, x, y, w, h))
bad = False
fx, fy, fw, fh = frame
for role, text, x, y, w, h in controls:
    if x < 0 or y < 0 or x + w > fw or y + h > fh or h < 8:
        print(f"outside the window {fw}x{fh} or too low: {role} '{text}' at {x},{y} {w}x{h}")
        bad = True
buttons = [c for c in controls if c[0] in ("push button", "combo box", "radio button")]
for i, a in enumerate(buttons):
    for b in buttons[i + 1:]:
        if a[2] < b[2] + b[4] and b[2] < a[2] + a[4] and a[3] < b[3] + b[5] and b[3] < a[3] + a[5]:
            print(f"overlap: {a[0]} '{a[1]}' and {b[0]} '{b[1]}'")
            bad = True
print(f"{len(controls)} controls inside a window of {fw}x{fh}")
sys.exit(1 if bad else 0)
PY
echo "ok: a native Wayland window '勤務表' (org.stampora.Timesheet) at scale 2; 明細 holds the $(cat "$work/expected") rows; no control clipped or overlapping"
