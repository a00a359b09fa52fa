#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds into ./build. Sourced by run.sh and test.sh.
set -euo pipefail
PACKAGES=(cmake g++ pkg-config ccache qt6-base-dev qt6-svg-dev qt6-pdf-dev qt6-image-formats-plugins
    rapidjson-dev libzip-dev libpugixml-dev libpng-dev zlib1g-dev libisal-dev libbenchmark-dev
    libgl-dev fonts-liberation2 poppler-utils xvfb xauth qt6-translations-l10n qt6-qpa-plugins
    help2man desktop-file-utils appstream xdg-utils libfile-mimeinfo-perl shared-mime-info dpkg-dev file dbus
    x11-utils libhunspell-dev hunspell-en-us hunspell-fr)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y "${missing[@]}"
fi
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"
