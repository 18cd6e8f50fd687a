#!/bin/sh
# The package's changelog and the AppStream metainfo both announce this
# release: the newest changelog entry and the newest <release> carry the
# project's version and the same date, and the changelog parses cleanly as a
# Debian changelog with a true weekday.
#   changelog_test.sh CHANGELOG METAINFO VERSION
set -u
changelog=$1
metainfo=$2
version=$3

if ! parsed=$(dpkg-parsechangelog -l "$changelog" 2>&1); then
    echo "FAIL: dpkg-parsechangelog cannot read $changelog:"; echo "$parsed"; exit 1
fi
if echo "$parsed" | grep -q 'warning'; then
    echo "FAIL: dpkg-parsechangelog warns:"; echo "$parsed"; exit 1
fi
field() { echo "$parsed" | sed -n "s/^$1: //p"; }

failed=0
if [ "$(field Version)" != "$version" ]; then
    echo "FAIL: the newest changelog entry is $(field Version), the project is $version"
    failed=1
fi
release=$(grep -o '<release [^>]*>' "$metainfo" | head -n 1)
released=$(echo "$release" | sed -n 's/.*version="\([^"]*\)".*/\1/p')
day=$(echo "$release" | sed -n 's/.*date="\([^"]*\)".*/\1/p')
if [ "$released" != "$version" ]; then
    echo "FAIL: the newest release in the metainfo is '$released', the project is $version"
    failed=1
fi
changelog_day=$(date -u -d "$(field Date)" +%Y-%m-%d 2>/dev/null)
if [ "$changelog_day" != "$day" ]; then
    echo "FAIL: the changelog dates $version $changelog_day, the metainfo '$day'"
    failed=1
fi
weekday=$(field Date | cut -c1-3)
if [ "$weekday" != "$(LC_ALL=C date -u -d "$changelog_day" +%a 2>/dev/null)" ]; then
    echo "FAIL: the changelog's $(field Date) names the wrong weekday"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: $version of $day in the changelog and the metainfo"
exit $failed
