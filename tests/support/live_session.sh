# Sourced by the window tests that run the program in a real window system:
# a scratch folder $work, background processes that end with the test, a
# wait for a condition, and an X server. The test defines fail MESSAGE.

work=$(mktemp -d)
started_pids=""
# Remembers a background process to end when the test ends, newest first.
started() { started_pids="$1 $started_pids"; }
end_session() {
    for pid in $started_pids; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap end_session EXIT
trap 'exit 1' INT TERM

# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
    tenths=$1
    shift
    while ! "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -le 0 ] && return 1
        sleep 0.1
    done
}

# Starts Xvfb, which picks a free display itself and writes its number once
# it listens; sets x_display (":N"). The screen is 1024x768 unless given.
start_xvfb() {
    Xvfb -displayfd 5 -screen 0 "${1:-1024x768}x24" -nolisten tcp 5>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    started $!
    within 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    x_display=:$(cat "$work/display")
}

# The clock-in of 305 at the given "YYYY/MM/DD HH:MM", as a record line:
# 出勤 in code page 932 is 8F 6F 8B CE, and the line ends in CR LF.
clock_in_305() { printf '"305","%s","\217\157\213\316"\r\n' "$1"; }

# The three record files in $work/records hold exactly the bytes of the file
# named by $1, and nothing else is there.
records_hold() {
    for file in stampora.dat stampora.bak stampora.bak1; do
        cmp "$1" "$work/records/$file" \
            || fail "$file differs: $(od -An -tx1 "$work/records/$file" 2>&1)"
    done
    [ "$(ls "$work/records" | wc -l)" -eq 3 ] || fail "unexpected files: $(ls "$work/records")"
}

# A session bus of our own, exported; turning accessibility on there is what a
# screen reader does, and a program's toolkit then offers its controls on it.
start_accessibility_bus() {
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$work/bus" 4>"$work/bus.pid" || fail "no session bus"
    started "$(cat "$work/bus.pid")"
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
        variant:boolean:true >/dev/null || fail "cannot turn accessibility on"
}

# Centres of the clock's controls in its window, as its layout places them:
# Text1, Command3 (出勤), Command5 (記録).
clock_entry_x=348 clock_entry_y=205
clock_in_x=56 clock_in_y=192
clock_record_x=136 clock_record_y=332
