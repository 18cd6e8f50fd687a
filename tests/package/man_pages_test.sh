#!/bin/sh
# Every manual page under the given folder passes the checks Debian's lintian
# makes: man formats it without a single warning (as lintian runs it: UTF-8,
# 80 columns, no locale of its own), its NAME section gives whatis and
# apropos their one-line summary, and the section in .TH is the one its file
# name says.
#   man_pages_test.sh DATA-MAN-FOLDER
set -u
folder=$1

for tool in man lexgrog; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (package man-db; scripts/setup installs it)"
        exit 1
    fi
done

pages=$(cd "$folder" && find . -type f -name '*.[1-9]' | sed 's|^\./||' | sort)
[ -n "$pages" ] || { echo "FAIL: no manual page under $folder"; exit 1; }

failed=0
for page in $pages; do
    path="$folder/$page"
    warnings=$(cd "$(dirname "$path")" && LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$(basename "$path")" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL $page: man warns:"
        echo "$warnings"
        case $page in
            ja/* | ko/* | zh/*) echo "  (a page in Chinese, Japanese or Korean breaks its lines" \
                "with '.mso ja.tmac' or zh.tmac before .TH, left-aligned with '.ad l')" ;;
        esac
        failed=1
        continue
    fi
    if ! whatis=$(lexgrog "$path" 2>&1) || ! echo "$whatis" | grep -q ' - '; then
        echo "FAIL $page: no NAME line for whatis: $whatis"
        failed=1
        continue
    fi
    section=$(sed -n 's/^\.TH *"\{0,1\}[^ "]*"\{0,1\} *"\{0,1\}\([^ "]*\).*/\1/p' "$path" | head -n 1)
    if [ "$section" != "${page##*.}" ]; then
        echo "FAIL $page: .TH gives section '$section', the file name ${page##*.}"
        failed=1
        continue
    fi
    echo "ok   $page: ${whatis#*: }"
done
exit $failed
