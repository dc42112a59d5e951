#!/bin/sh
# lintian on the built package: any error or warning fails, and so does an
# override that no longer matches anything (the package's overrides, if it has
# any, each say why in a comment).
#
#   lintian.sh DEB_DIR
set -eu

[ $# -eq 1 ] || { echo "usage: $0 DEB_DIR" >&2; exit 2; }
set -- "$1"/deviv_*.deb
[ -f "$1" ] || { echo "FAIL: no package in $(dirname "$1")" >&2; exit 1; }

status=0
out=$(lintian --fail-on error,warning --display-info --show-overrides "$1" 2>&1) || status=$?
echo "$out"
if [ $status -ne 0 ]; then
    echo "FAIL: lintian reports errors or warnings (exit $status)" >&2
    exit 1
fi
if printf '%s\n' "$out" | grep -q -e 'unused-override' -e 'mismatched-override'; then
    echo "FAIL: a lintian override matches nothing" >&2
    exit 1
fi
echo "lintian: no errors, no warnings"
