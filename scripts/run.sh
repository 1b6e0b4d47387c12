#!/usr/bin/env bash
# Installs what is missing, builds, lays out build/Kestrova-VQ/ and starts the program from there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec build/Kestrova-VQ/kestrova "$@"
