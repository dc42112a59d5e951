#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier: the Windows
# build's own tests under wine, then unit, forms, x11, desktops, wayland,
# kde, wlroots, wine, lint, package.
# Then builds the tests again in build-asan with AddressSanitizer and UBSan
# and runs the tiers that run our code there. The x11 tests start X
# servers of their own, the desktops tests X servers with GNOME's, KDE's and
# XFCE's window managers, the wayland, kde and wlroots tests headless Wayland
# desktops of their own (mutter, KWin, sway); no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build-windows && ctest --output-on-failure --timeout 300)
(cd build && ctest --output-on-failure --timeout 300)

# Not lint, nor the package tier (some of its tests are labelled x11 too): they
# check the release build. Any sanitizer report fails; the options reach the
# programs the tests start, and the build's test discovery runs the tests too.
source tests/sanitizers/env.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVIV_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
cd build-asan
ctest --output-on-failure --timeout 300 -L 'unit|forms|x11|wayland|kde|wlroots' -LE package
