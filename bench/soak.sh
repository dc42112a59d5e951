#!/usr/bin/env bash
# Leaves deviv running as a user would, for a given time (10 minutes by
# default): the magnifier shown, the pointer going round, Space every second.
# Prints the drawing resources it holds between events, its resident memory
# and the X resources the server counts for it, after warming up and at the
# end, and fails if drawing resources or X resources grew.
#   Usage: bench/soak.sh [SECONDS]
# BUILD_DIR names the build directory (build by default). The test run has a
# 30-second version of the same check.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$PWD/$build"
scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target deviv x11_tests

state=$(mktemp -d)
trap 'tests/x11/xserver.sh stop "$state"; rm -rf "$state"' EXIT
tests/x11/xserver.sh start "$state" 1024x768x24 --wm
mkdir "$state/run"
# The test leaves the program's log and a screenshot in its working directory.
(cd "$state/run" && DEVIV_X11_STATE=$state DEVIV_SOAK_SECONDS=$seconds \
    "$build/tests/x11/x11_tests" --gtest_filter='Depth24Soak.*')
