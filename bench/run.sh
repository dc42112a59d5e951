#!/usr/bin/env bash
# Builds and runs the benchmarks on a private X server with a window manager,
# then the CPU shares again on a headless Wayland desktop.
# BUILD_DIR names another build directory than build/ (relative to the
# repository or absolute); only the benchmarks and the program are built there.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
scripts/install-deps.sh
if [ "$BUILD_DIR" = build ]; then
    scripts/build.sh
else
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target benchmarks
fi

state=$(mktemp -d)
trap 'tests/x11/xserver.sh stop "$state"; rm -rf "$state"' EXIT
tests/x11/xserver.sh start "$state" 1024x768x24 --wm
# The private X server's screen, also when started from a Wayland session.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export DISPLAY
DISPLAY=$(cat "$state/display")
server=$(head -n 1 "$state/pids" | cut -d: -f1)

"$BUILD_DIR/bench/tick_bench"
echo
"$BUILD_DIR/bench/frame_bench" "$server"
echo
bench/cpu_share.sh "$server" 10
echo
bench/wayland_share.sh 10
