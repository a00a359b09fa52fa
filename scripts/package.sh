#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/zarnmap_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh -DZARNMAP_BUILD_BENCH=OFF
cd "${BUILD_DIR:-build}"
cpack -G DEB
ls -1 "$PWD"/zarnmap_*.deb
