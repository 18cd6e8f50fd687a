#!/bin/sh
# Without a window system it can reach the program must end with one line
# that names the cause and a status of 1, not an abort and a core dump, and
# write nothing.
#   no_display_test.sh PATH-TO-PROGRAM QT-PLUGIN-FOLDER   (the clock or stampora-timesheet)
set -u
program=$1
qt_plugins=$2
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/records"
cd "$work/records" || exit 1
failed=0

# The program as it runs where qt6-wayland is not installed: a copy whose
# qt.conf points Qt at a plugin folder holding every platform plugin but
# Wayland's.
mkdir -p "$work/no-wayland/bin" "$work/no-wayland/plugins/platforms"
cp "$program" "$work/no-wayland/bin/$name"
printf '[Paths]\nPlugins=../plugins\n' >"$work/no-wayland/bin/qt.conf"
for plugin in "$qt_plugins"/platforms/*.so; do
    case $plugin in
        *wayland*) ;;
        *) ln -s "$plugin" "$work/no-wayland/plugins/platforms/" ;;
    esac
done
no_wayland_plugin=$work/no-wayland/bin/$name

prefix="$name: cannot open a display to show the window on:"

# check DESCRIPTION PROGRAM EXPECTED-LINE [VARIABLE=VALUE...]
# The program runs with only the given variables of the window systems set,
# and XDG_RUNTIME_DIR set as in a login session.
check() {
    what=$1
    run=$2
    expected=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH \
        -u QT_QPA_PLATFORM_PLUGIN_PATH XDG_RUNTIME_DIR="$work/runtime" "$@" \
        "$run" >../out 2>../err </dev/null
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL $what: exit status $status, expected 1"; failed=1
    elif [ "$(cat ../err)" != "$expected" ]; then
        echo "FAIL $what: stderr is not the one line '$expected' but:"; cat ../err; failed=1
    else
        echo "ok   $what: $(cat ../err)"
    fi
    if [ -s ../out ] || [ -n "$(ls -A)" ]; then
        echo "FAIL $what: wrote output or files: $(ls -A)"; failed=1
    fi
}

check "no display variable" "$program" \
    "$name: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
# A display number that nothing serves: a socket path that does not exist.
check "an unreachable X display" "$program" \
    "$prefix cannot connect to the X display :65000" DISPLAY=:65000
check "an unreachable X display named by platform" "$program" \
    "$prefix cannot connect to the X display :65000" QT_QPA_PLATFORM=xcb DISPLAY=:65000
check "X named by platform without a display" "$program" \
    "$prefix no X display (DISPLAY is not set)" QT_QPA_PLATFORM=xcb
# Wayland is tried first, then X11: each one's cause is named.
check "an unreachable Wayland display" "$program" \
    "$prefix cannot connect to the Wayland display stampora-none (No such file or directory); cannot connect to the X display :65000" \
    WAYLAND_DISPLAY=stampora-none DISPLAY=:65000
check "an unknown platform" "$program" \
    "$prefix Qt has no platform plugin \"stampora-none\"" QT_QPA_PLATFORM=stampora-none
# Where qt6-wayland is missing, a Wayland session without XWayland cannot
# show the window at all: the line must say what to install.
check "Wayland only, without Qt's Wayland plugin" "$no_wayland_plugin" \
    "$prefix Qt's Wayland plugin is not installed (install the package qt6-wayland); no X display (DISPLAY is not set)" \
    WAYLAND_DISPLAY=wayland-0
check "Wayland named by platform, without Qt's Wayland plugin" "$no_wayland_plugin" \
    "$prefix Qt's Wayland plugin is not installed (install the package qt6-wayland)" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0
# Outside a Wayland session the missing plugin is no cause and goes unnamed.
check "X11 only, without Qt's Wayland plugin" "$no_wayland_plugin" \
    "$prefix cannot connect to the X display :65000" DISPLAY=:65000

# Outside a login session XDG_RUNTIME_DIR may be unset: the Wayland library
# then says so in a line of its own, and the program's line names it too.
env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 \
    "$program" >../out 2>../err </dev/null
status=$?
expected="$prefix cannot connect to the Wayland display wayland-0 (XDG_RUNTIME_DIR is not set); no X display (DISPLAY is not set)"
if [ "$status" -ne 1 ] || [ "$(tail -n 1 ../err)" != "$expected" ] || [ -n "$(ls -A)" ]; then
    echo "FAIL no XDG_RUNTIME_DIR: status $status, stderr:"; cat ../err; failed=1
else
    echo "ok   no XDG_RUNTIME_DIR: $(tail -n 1 ../err)"
fi

exit $failed
