#!/usr/bin/env bash
# Builds the whole suite with clang 14 under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs it as scripts/test.sh does. Every report fails the run, also one from a
# child process whose exit status no test looks at: the reports are written to
# build-sanitize/sanitizer-reports/ and the run fails when that folder is not empty.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh --sanitize

flags="-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" -DKVQ_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-sanitize -j "$(nproc)"

reports=$root/build-sanitize/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# libdbus keeps allocations for the life of the process behind Qt's accessibility bridge; that
# is the one suppression (scripts/lsan.supp).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
status=0
# The sanitizers make the tests a few times slower than in build/ (scripts/test.sh: 120 s).
(cd build-sanitize && xvfb-run -a -s "-screen 0 1600x1200x24" \
    env QT_QPA_PLATFORM=xcb ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@") || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    echo "Sanitizer reports:"
    for f in "$reports"/*; do
        echo "== $f"
        cat "$f"
    done
    exit 1
fi
exit $status
