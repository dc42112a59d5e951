#!/usr/bin/env bash
# Builds and runs the benchmarks on a private X server with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

state=$(mktemp -d)
trap 'tests/x11/xserver.sh stop "$state"; rm -rf "$state"' EXIT
tests/x11/xserver.sh start "$state" 1024x768x24 --wm
export DISPLAY
DISPLAY=$(cat "$state/display")
server=$(head -n 1 "$state/pids" | cut -d: -f1)

build/bench/tick_bench
bench/cpu_share.sh "$server" 10
