#!/bin/sh
# clang_tidy.sh RUN_CLANG_TIDY CLANG_TIDY BUILD_DIR DIRS
#
# Runs clang-tidy on every file under DIRS (an extended regular expression for
# the folders, such as /repo/(src|tests)/) that BUILD_DIR compiles, as many at
# once as there are processors. .clang-tidy makes every finding an error, so
# any finding (or a file clang-tidy cannot parse) fails.
set -eu
[ $# -eq 4 ] || { echo "usage: $0 RUN_CLANG_TIDY CLANG_TIDY BUILD_DIR DIRS" >&2; exit 2; }
run_clang_tidy=$1
clang_tidy=$2
build=$3
dir=$4

if [ ! -f "$build/compile_commands.json" ]; then
    echo "no $build/compile_commands.json" >&2
    exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$run_clang_tidy" -clang-tidy-binary "$clang_tidy" -p "$build" -quiet -j "$(nproc)" "^$dir" > "$log" 2>&1 ||
    status=$?
# Without the terminal's colours, for CTest's log.
sed 's/\x1b\[[0-9;]*m//g' "$log"
files=$(grep -Ec "^$clang_tidy .*$dir" "$log" || true)
echo "clang-tidy: $files files under $dir, status $status"
[ "$files" -gt 0 ] || { echo "no files under $dir in $build/compile_commands.json" >&2; exit 1; }
exit $status
