#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/Kestrova-VQ/. Arguments name
# the targets to build (kvq_program: the program folder alone); none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build build -j "$(nproc)" "${targets[@]}"
