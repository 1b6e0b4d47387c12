#!/bin/sh
# Builds the fuzz targets with clang and runs each in turn for SECONDS (default 60) on its seed
# corpus. Inputs found go to build-fuzz/corpus/<target>; a crash stops the run and leaves its
# input as build-fuzz/crash-<target>-*.
# Usage: tests/fuzz/run.sh [SECONDS] [TARGET...]
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
targets=${*:-"version_resource dbf container lzss rtf_tags reports backup journals"}

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DKVQ_BUILD_FUZZ=ON -DKVQ_BUILD_TESTS=ON -DKVQ_BUILD_BENCH=OFF
fi
for t in $targets; do
    cmake --build "$build" --target "fuzz_$t"
done

for t in $targets; do
    corpus=$build/corpus/$t
    mkdir -p "$corpus"
    seeds=$root/tests/fuzz/corpus/$t
    [ -d "$seeds" ] || seeds=
    echo "== fuzz_$t for ${seconds}s"
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/crash-$t-" \
        "$corpus" $seeds
done
