#!/usr/bin/env bash
# Installs what is missing, builds, and starts ZarnMap. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh -DZARNMAP_BUILD_BENCH=OFF
exec ./build/zarnmap "$@"
