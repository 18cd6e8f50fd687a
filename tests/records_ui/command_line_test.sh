#!/bin/sh
# The command line of stampora-timesheet is read before any window system is
# looked for: a wrong one is one line on standard error and status 2, with
# or without a display; --help and --version answer with status 0.
#   command_line_test.sh PATH-TO-stampora-timesheet
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

# check DESCRIPTION STATUS EXPECTED-FIRST-LINE ARGUMENT...
check() {
    what=$1 status=$2 expected=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >out 2>err </dev/null
    got=$?
    shown=$(cat out err | head -n 1)
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $what: status $got, expected $status"; cat err; failed=1
    elif [ "$shown" != "$expected" ]; then
        echo "FAIL $what: '$shown', expected '$expected'"; failed=1
    elif [ "$status" -ne 0 ] && [ "$(wc -l <err)" -ne 1 ]; then
        echo "FAIL $what: more than one line:"; cat err; failed=1
    else
        echo "ok   $what: $shown"
    fi
}

check "a month that does not exist" 2 \
    "stampora-timesheet: --month には YYYY-MM の形で正しい月を指定してください: 2026-13" --month 2026-13 .
check "a month in another form" 2 \
    "stampora-timesheet: --month には YYYY-MM の形で正しい月を指定してください: 2026/11" --month=2026/11
check "--month without its value" 2 \
    "stampora-timesheet: 使い方が正しくありません: --month に YYYY-MM の月を指定してください（stampora-timesheet --help で使い方を表示します）" \
    --month
check "an unknown option" 2 \
    "stampora-timesheet: 使い方が正しくありません: 知らないオプションです: --all（stampora-timesheet --help で使い方を表示します）" \
    . --all
check "help" 0 "使い方: stampora-timesheet [--month YYYY-MM] [DIR...]" --help
check "version" 0 "stampora-timesheet 1.0.0" --version
# Right arguments, no display: the window system's line, status 1.
check "no display" 1 \
    "stampora-timesheet: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" \
    --month 2026-11 -- --all
[ -z "$(ls -A | grep -v '^out$' | grep -v '^err$')" ] || { echo "FAIL: files were made: $(ls -A)"; failed=1; }
exit $failed
