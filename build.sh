#!/bin/sh
# ./build.sh run   installs what is missing, builds and starts the clock
# ./build.sh test  installs what is missing, builds and runs every test
# ./build.sh asan  the tests again under AddressSanitizer + UBSan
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
    test|asan)
        sh scripts/setup
        p=dev
        [ "$1" = asan ] && p=asan
        preset "$p"
        ctest --preset "$p"
        ;;
    *)
        echo "usage: $0 run|test|asan" >&2
        exit 2
        ;;
esac
