#!/bin/sh
# The desktop entry and the AppStream metainfo as the build generates them.
#
#   validate.sh DESKTOP_FILE METAINFO_FILE
#
# Both validators exit 0 on warnings, so their output is read instead: any
# warning or error fails. The one hint allowed is desktop-file-validate's note
# that Graphics and Utility are both main categories, which we want.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 DESKTOP_FILE METAINFO_FILE" >&2; exit 2; }
desktop=$1
metainfo=$2
failed=0

echo "== desktop-file-validate $desktop"
if ! out=$(desktop-file-validate "$desktop" 2>&1); then
    failed=1
fi
[ -z "$out" ] || echo "$out"
unexpected=$(printf '%s\n' "$out" | grep -v -e '^$' -e 'hint: value "Graphics;Utility;" for key "Categories" .* contains more than one main category' || true)
if [ -n "$unexpected" ]; then
    echo "FAIL: desktop-file-validate reported more than the known hint" >&2
    failed=1
fi

echo "== appstreamcli validate --no-net $metainfo"
if ! out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
    failed=1
fi
echo "$out"
# Errors and warnings are E: and W: lines; infos and pedantic notes are not shown.
if printf '%s\n' "$out" | grep -q -e '^E:' -e '^W:'; then
    echo "FAIL: appstreamcli reported errors or warnings" >&2
    failed=1
fi
exit $failed
