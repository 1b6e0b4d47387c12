#!/bin/sh
# Compares the pages of every register written by two builds over the same sample
# installations, byte for byte (by their SHA-256):
#
#   bench/compare_register_pages.sh BEFORE AFTER [computers...]
#
# BEFORE and AFTER are write_register_pages programs (build/bench/write_register_pages), or
# folders of the sums an earlier run kept: KEEP=folder keeps BEFORE's, one file a size.
# The sizes default to 10000 and 100000 computers; the installation and the pages go under
# $TMPDIR (100,000 computers take about 4 GB of tables and 2 GB of pages). Exits 1 when any
# page differs.
set -eu
[ $# -ge 2 ] || { sed -n '2,11p' "$0"; exit 2; }
before=$1
after=$2
shift 2
[ $# -gt 0 ] || set -- 10000 100000
work=$(mktemp -d "${TMPDIR:-/tmp}/register-pages-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The sums of one program's pages at one size, into a file.
sums() {
    program=$1 computers=$2 out=$3
    if [ -d "$program" ]; then
        cp "$program/$computers.sums" "$out"
        return
    fi
    rm -rf "$work/pages"
    "$program" "$work/pages" "$computers" >/dev/null
    (cd "$work/pages" && sha256sum -- *.html) >"$out"
    rm -rf "$work/pages"
}

status=0
for computers in "$@"; do
    sums "$before" "$computers" "$work/before"
    if [ -n "${KEEP:-}" ]; then
        mkdir -p "$KEEP"
        cp "$work/before" "$KEEP/$computers.sums"
    fi
    sums "$after" "$computers" "$work/after"
    if diff "$work/before" "$work/after"; then
        echo "$computers computers: $(wc -l <"$work/after") pages identical"
    else
        echo "$computers computers: pages differ"
        status=1
    fi
done
exit $status
