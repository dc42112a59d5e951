#!/usr/bin/env bash
# Configures and builds everything: the Windows program and its tests into
# build-windows/, the Linux program, tests and benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows program first: the build/ tests run it under wine.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVIV_WINDOWS_EXE="$(cat build-windows/program-path)" >/dev/null
cmake --build build -j "$(nproc)" --target all benchmarks
