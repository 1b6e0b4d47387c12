#!/usr/bin/env bash
# Installs what is missing, builds the program folder build/Kestrova-VQ/ (the program, its
# tables, help and templates; no tests or benchmarks, which scripts/test.sh builds in the same
# folder) and starts the program from there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh kvq_program
exec build/Kestrova-VQ/kestrova "$@"
