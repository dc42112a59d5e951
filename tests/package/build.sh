#!/bin/sh
# Builds the Debian package from the built tree into a directory of its own,
# so that the other package tests find exactly one package there.
#
#   build.sh CPACK CPACK_CONFIG OUT_DIR
set -eu

[ $# -eq 3 ] || { echo "usage: $0 CPACK CPACK_CONFIG OUT_DIR" >&2; exit 2; }
cpack=$1
config=$2
out=$3

rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$config" -G DEB -B "$out"
# CPack leaves its staging tree beside the package.
rm -rf "$out/_CPack_Packages"
set -- "$out"/deviv_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: expected one deviv_*.deb in $out" >&2
    exit 1
fi
echo "built $1"
