#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; window tests need the X server of xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
# --sanitize: the same suite built with clang under ASan and UBSan (scripts/sanitize.sh).
if [ "${1:-}" = "--sanitize" ]; then
    shift
    exec scripts/sanitize.sh "$@"
fi
scripts/deps.sh
scripts/build.sh
cd build
# The slowest test takes about 20 s on a loaded machine: a hang costs two minutes, not ten.
# Further arguments go to ctest (a label or name filter: scripts/stress-gui.sh).
xvfb-run -a -s "-screen 0 1600x1200x24" \
    env QT_QPA_PLATFORM=xcb ctest --output-on-failure -j "$(nproc)" --timeout 120 "$@"
