#!/bin/sh
# The backup archive of a generated installation as two builds write it, compared byte for byte:
#
#   bench/compare_archive.sh [REVISION] [COMPUTERS]
#
# REVISION (default 2bc37fd, the last one with the encoder that walked every key down its
# tree) is taken out of git into a folder of its own, given this tree's bench/tools/
# backup_archive.cpp, and that one program is built there. This tree's program comes from
# ./build (built here when needed). The installation of COMPUTERS computers (default 10,000:
# 390 MB of tables) is made once and archived by both; the script says whether the archives are
# the same and exits 1 when they are not. Everything lies in a new folder in TMPDIR (give it a
# disk with 1.5 GB free at 10,000 computers), removed at the end.
set -eu

revision=${1:-2bc37fd}
computers=${2:-10000}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work=$(mktemp -d "${TMPDIR:-/tmp}/kvq-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

echo "building this tree's backup_archive"
cmake --build "$root/build" -j4 --target backup_archive >/dev/null

echo "building backup_archive of $revision in $work/before"
mkdir -p "$work/before/src"
git -C "$root" archive "$revision" | tar x -C "$work/before/src"
cp "$root/bench/tools/backup_archive.cpp" "$work/before/src/bench/tools/"
CMAKE_CXX_COMPILER_LAUNCHER=ccache cmake -S "$work/before/src" -B "$work/before/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/before/build" -j4 --target backup_archive >/dev/null

echo "making the installation of $computers computers"
TMPDIR="$work" "$root/build/bench/backup_archive" make "$work/DATA" "$computers"
du -sh "$work/DATA"

"$work/before/build/bench/backup_archive" write "$work/DATA" "$work/before.qvt"
"$root/build/bench/backup_archive" write "$work/DATA" "$work/after.qvt"
ls -l "$work/before.qvt" "$work/after.qvt"
sha256sum "$work/before.qvt" "$work/after.qvt"
if cmp "$work/before.qvt" "$work/after.qvt"; then
    echo "the archives are the same, byte for byte"
else
    echo "the archives differ"
    exit 1
fi
