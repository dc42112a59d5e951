#!/bin/sh
# The program configured and built as a distribution's package build does:
# BUILD_TESTING off, and what only the tests use out of CMake's reach.
# GoogleTest is hidden as a package; XTest and XRes, parts of
# X11's own package, get paths that do not exist, so that any use of them
# fails the build. Only the program is built: the rest shares its sources.
#   without_tests.sh SOURCE_DIR BUILD_DIR GENERATOR CXX_COMPILER
set -eu
source_dir=$1 build_dir=$2 generator=$3 compiler=$4
missing=/nonexistent-test-only

rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DX11_XTest_INCLUDE_PATH=$missing -DX11_XTest_LIB=$missing/libXtst.so \
  -DX11_XRes_INCLUDE_PATH=$missing -DX11_XRes_LIB=$missing/libXRes.so
cmake --build "$build_dir" --target deviv -j "$(nproc)"

if [ -e "$build_dir/CTestTestfile.cmake" ]; then
  echo "tests were configured although BUILD_TESTING is off" >&2
  exit 1
fi
needed=$(readelf -d "$build_dir/deviv" | grep NEEDED)
if echo "$needed" | grep -E 'libXtst|libXRes|libgtest'; then
  echo "the program links a library only the tests need" >&2
  exit 1
fi
rm -rf "$build_dir"
