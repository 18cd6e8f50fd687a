#!/bin/sh
# Without a window system the program must end with one clear line and a
# non-zero status, not an abort and a core dump.
#   no_display_test.sh PATH-TO-stampora
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

check() { # description, then the environment for the program
    what=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" >out 2>err </dev/null
    status=$?
    lines=$(wc -l <err)
    if [ "$status" -ne 1 ]; then
        echo "FAIL $what: exit status $status, expected 1"; failed=1
    elif [ "$lines" -ne 1 ]; then
        echo "FAIL $what: $lines lines on stderr, expected 1:"; cat err; failed=1
    elif ! grep -q display err; then
        echo "FAIL $what: stderr does not speak of the display:"; cat err; failed=1
    else
        echo "ok   $what: $(cat err)"
    fi
    if [ -s out ] || ls stampora.* >/dev/null 2>&1; then
        echo "FAIL $what: wrote output or record files"; failed=1
    fi
}

check "no display variable"
# A display number that nothing serves: a socket path that does not exist.
check "an unreachable display" DISPLAY=:65000
check "an unreachable display named by platform" QT_QPA_PLATFORM=xcb DISPLAY=:65000

exit $failed
