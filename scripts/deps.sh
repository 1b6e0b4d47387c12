#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl1-mesa-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libsodium-dev
    xvfb xauth
    xdg-utils
    fp-utils libchm-dev
    dbus at-spi2-core libatspi2.0-dev libx11-dev libxtst-dev
)
# --sanitize: clang 14, its sanitizer runtimes and the symbolizer for scripts/sanitize.sh.
if [ "${1:-}" = "--sanitize" ]; then
    packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi
# --stress: stress-ng, the load beside the tests in scripts/stress-gui.sh.
if [ "${1:-}" = "--stress" ]; then
    packages+=(stress-ng)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
