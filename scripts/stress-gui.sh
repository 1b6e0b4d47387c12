#!/usr/bin/env bash
# Runs the window and end-to-end tests N times (default 10) while stress-ng keeps every core busy
# beside them, as on a loaded CI machine; with --all, the whole suite. Prints a line per run and
# the count, keeps each run's log in build/stress/, and fails when a run failed.
#   scripts/stress-gui.sh [--all] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
filter=(-L "^(gui|e2e)$")
if [ "${1:-}" = "--all" ]; then
    filter=()
    shift
fi
runs=${1:-10}
scripts/deps.sh --stress
scripts/build.sh
logs=build/stress
mkdir -p "$logs"

stress=""
stop_stress() {
    if [ -n "$stress" ]; then
        kill "$stress" 2>/dev/null || true
        wait "$stress" 2>/dev/null || true
        stress=""
    fi
}
trap stop_stress EXIT

passed=0
for i in $(seq 1 "$runs"); do
    # The timeout only ends a stress-ng left over when this script is killed.
    stress-ng --cpu "$(nproc)" --timeout 3h --quiet &
    stress=$!
    start=$SECONDS
    status=0
    scripts/test.sh "${filter[@]}" >"$logs/run-$i.log" 2>&1 || status=$?
    stop_stress
    summary=$(grep -E "tests passed|tests failed" "$logs/run-$i.log" | tail -1 || true)
    if [ "$status" = 0 ]; then
        passed=$((passed + 1))
        echo "run $i/$runs: passed in $((SECONDS - start)) s: $summary"
    else
        echo "run $i/$runs: FAILED in $((SECONDS - start)) s: $summary (log $logs/run-$i.log)"
        grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run)\)" \
            "$logs/run-$i.log" || true
    fi
done
echo "stress: $passed of $runs runs passed (load: stress-ng --cpu $(nproc))"
[ "$passed" = "$runs" ]
