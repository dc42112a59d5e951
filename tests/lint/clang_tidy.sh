#!/bin/sh
# clang_tidy.sh RUN_CLANG_TIDY CLANG_TIDY BUILD_DIR DIRS [CLANG_ARGUMENT...]
#
# Runs clang-tidy on every file under DIRS (an extended regular expression for
# the folders, such as /repo/(src|tests)/) that BUILD_DIR compiles, as many at
# once as there are processors. .clang-tidy makes every finding an error, so
# any finding (or a file clang-tidy cannot parse) fails. Each CLANG_ARGUMENT
# goes before the build's own (for a cross build: the target, and where its
# C++ library is).
set -eu
[ $# -ge 4 ] || { echo "usage: $0 RUN_CLANG_TIDY CLANG_TIDY BUILD_DIR DIRS [CLANG_ARGUMENT...]" >&2; exit 2; }
run_clang_tidy=$1
clang_tidy=$2
build=$3
dir=$4
shift 4
extra=""
for argument in "$@"; do
    extra="$extra -extra-arg-before=$argument"
done

if [ ! -f "$build/compile_commands.json" ]; then
    echo "no $build/compile_commands.json" >&2
    exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# shellcheck disable=SC2086 # one word per argument, none with blanks
"$run_clang_tidy" -clang-tidy-binary "$clang_tidy" -p "$build" -quiet -j "$(nproc)" $extra "^$dir" > "$log" 2>&1 ||
    status=$?
# Without the terminal's colours, for CTest's log.
sed 's/\x1b\[[0-9;]*m//g' "$log"
files=$(grep -Ec "^$clang_tidy .*$dir" "$log" || true)
echo "clang-tidy: $files files under $dir, status $status"
[ "$files" -gt 0 ] || { echo "no files under $dir in $build/compile_commands.json" >&2; exit 1; }
exit $status
