#!/bin/sh
# The built program in its own X server, used as a person uses it: type 305,
# click 出勤, click 記録. Then the three record files must hold the one line in
# code page 932 and the window must show the echo line; the window's texts are
# read through the accessibility bus, as a screen reader reads them.
#
#   end_to_end_test.sh PATH-TO-stampora PATH-TO-atspi_texts
#
# Exits 77 (skipped) only when there is no Xvfb to run it in.
set -u
program=$1
reader=$2

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed (scripts/setup installs it)"
    exit 77
fi
for tool in xdotool dbus-daemon dbus-send; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (scripts/setup installs it)"
        exit 1
    fi
done

. "$(dirname "$0")/../support/live_session.sh"

fail() {
    echo "FAIL: $*"
    if [ -s "$work/texts" ]; then
        echo "--- what the accessibility bus shows:"
        cat "$work/texts"
    fi
    if [ -s "$work/stderr" ]; then
        echo "--- the program's stderr:"
        cat "$work/stderr"
    fi
    exit 1
}

start_xvfb
DISPLAY=$x_display
export DISPLAY

start_accessibility_bus

mkdir "$work/records"
(cd "$work/records" && exec "$program") >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
started "$app_pid"

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^stampora10$' | head -n 1)
[ -n "$window" ] || fail "the window did not appear"

texts() { "$reader" stampora >"$work/texts" 2>/dev/null; }
# One control, found by its place in the window: "role|x,y,w,h|text".
shows() { texts && grep -Fxq "$1" "$work/texts"; }

click() { xdotool mousemove --sync --window "$window" "$1" "$2" click 1; }

within 100 shows "text|280,184,137,42|" || fail "the empty entry box is not on the accessibility bus"

click $clock_entry_x $clock_entry_y
xdotool type --delay 60 305
within 50 shows "text|280,184,137,42|305" || fail "typing did not reach the entry box"

before=$(date '+%Y/%m/%d %H:%M')
click $clock_in_x $clock_in_y
within 50 shows "label|16,248,137,41|305" || fail "出勤 did not stamp 305"
after=$(date '+%Y/%m/%d %H:%M')
stamp=$(grep '^label|184,248,305,41|' "$work/texts" | cut -d'|' -f3)
[ "$stamp" = "$before" ] || [ "$stamp" = "$after" ] \
    || fail "stamp time '$stamp' is not the time of the click ($before)"
shows "label|512,248,129,41|出勤" || fail "the status word 出勤 is not shown"

click $clock_record_x $clock_record_y
echo_line="305     $stamp            出勤"
within 50 shows "label|16,376,409,25|$echo_line" || fail "the echo line is not '$echo_line'"
shows "text|280,184,137,42|" || fail "the entry box was not emptied"
shows "label|16,248,137,41|" || fail "the pending number was not cleared"

clock_in_305 "$stamp" >"$work/expected"
records_hold "$work/expected"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
echo "ok: typed 305, clicked 出勤 and 記録; three files hold the line; echo '$echo_line'"
