#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier: unit, forms, x11.
# The x11 tests start X servers of their own; no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
ctest --output-on-failure --timeout 300
