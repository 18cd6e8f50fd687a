#!/bin/sh
# The built program as a native client of a Wayland-only weston: no XWayland
# and no DISPLAY, so X11 is not there to fall back on. weston runs on its X11
# backend inside Xvfb, so its output is a window there: xdotool's clicks and
# keys reach weston, which hands them to the program as Wayland input. The
# kiosk shell shows the window full-screen on an output of exactly its size,
# so the controls sit where the layout puts them.
#
# weston's protocol log shows the title and application id the window sent;
# then 305 is typed, 出勤 and 記録 clicked, and the three record files must
# hold the one line in code page 932.
#
#   wayland_test.sh PATH-TO-stampora
#
# Exits 77 (skipped) when weston or Xvfb is not installed.
set -u
program=$1

for tool in weston Xvfb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
if ! command -v xdotool >/dev/null 2>&1; then
    echo "FAIL: xdotool is missing (scripts/setup installs it)"
    exit 1
fi

. "$(dirname "$0")/../support/live_session.sh"

fail() {
    echo "FAIL: $*"
    for log in weston.out app.err; do
        if [ -s "$work/$log" ]; then
            echo "--- $log:"
            tail -n 20 "$work/$log"
        fi
    done
    exit 1
}

start_xvfb

mkdir -m 700 "$work/runtime"
DISPLAY=$x_display XDG_RUNTIME_DIR=$work/runtime weston --no-config \
    --backend=x11-backend.so --use-pixman --width=694 --height=423 \
    --shell=kiosk-shell.so --socket=stampora-test --idle-time=0 \
    --logger-scopes=log,proto --log="$work/weston.log" >"$work/weston.out" 2>&1 &
started $!
within 100 test -S "$work/runtime/stampora-test" || fail "weston did not start"

mkdir "$work/records"
(cd "$work/records" \
    && exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" \
        WAYLAND_DISPLAY=stampora-test "$program") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
started "$app_pid"

logged() { grep -qF "$1" "$work/weston.log"; }
within 200 logged '.set_title("stampora10")' || fail "no window titled stampora10 reached weston"
logged '.set_app_id("org.stampora.Stampora")' || fail "the window's application id is not org.stampora.Stampora"
# Shown: the kiosk shell sized it to the output, and it drew a frame in reply.
within 100 logged '.configure(694, 423' || fail "weston did not show the window"
within 100 logged '.ack_configure(' || fail "the window did not answer weston's configure"
within 100 logged '.attach(wl_buffer' || fail "the window drew nothing"
# Keys go to the window only once weston has given it the keyboard.
focused() { grep -qE 'ev wl_keyboard@[0-9]+\.enter\(' "$work/weston.log"; }
within 100 focused || fail "weston did not give the window the keyboard"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

# weston's output window in Xvfb: the window under the pointer, and where it is.
xdo() { DISPLAY=$x_display xdotool "$@"; }
xdo mousemove --sync 1 1
eval "$(xdo getmouselocation --shell)"
output_window=$WINDOW
case $(xdo getwindowname "$output_window") in
    Weston*) ;;
    *) fail "weston's output is not the window at the top left of the X screen" ;;
esac
eval "$(xdo getwindowgeometry --shell "$output_window")"
click() { xdo mousemove --sync $((X + $1)) $((Y + $2)) click 1; }

click $clock_entry_x $clock_entry_y
xdo type --delay 60 305
before=$(date '+%Y/%m/%d %H:%M')
click $clock_in_x $clock_in_y
after=$(date '+%Y/%m/%d %H:%M')
click $clock_record_x $clock_record_y
within 100 test -s "$work/records/stampora.bak1" || fail "記録 wrote no stampora.bak1"

# Stamped at the minute of the click: the one before it or after it.
clock_in_305 "$before" >"$work/expected"
cmp -s "$work/expected" "$work/records/stampora.dat" || clock_in_305 "$after" >"$work/expected"
records_hold "$work/expected"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
echo "ok: a native Wayland window 'stampora10' (org.stampora.Stampora); typed 305, clicked 出勤 and 記録; three files hold the line"
