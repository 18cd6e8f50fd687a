#!/bin/sh
# ./build.sh run   installs what is missing, builds and starts the clock
# ./build.sh test  installs what is missing, builds and runs the everyday tests
# ./build.sh slow  the slow tests too: Xvfb, weston, LibreOffice, FUSE, thousands
# ./build.sh asan  every test again under AddressSanitizer + UBSan
set -eu
cd "$(dirname "$0")"

preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

case "${1:-}" in
    run)
        sh scripts/setup
        preset release
        exec ./build/release/app/stampora
        ;;
    test)
        sh scripts/setup
        preset dev
        ctest --preset dev --label-exclude slow
        echo "The slow tests (Xvfb, weston, LibreOffice, FUSE, thousands of employees) were left out: ./build.sh slow runs them, ctest --preset dev runs everything."
        ;;
    slow)
        sh scripts/setup
        preset dev
        ctest --preset dev --label-regex slow
        ;;
    asan)
        sh scripts/setup
        preset asan
        ctest --preset asan
        ;;
    *)
        echo "usage: $0 run|test|slow|asan" >&2
        exit 2
        ;;
esac
