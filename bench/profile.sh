#!/usr/bin/env bash
# Where the picker's tick and the magnifier's frame spend their instructions:
# the program's own event loop (bench/profile_run) under callgrind on a private
# X server, a fixed number of ticks or frames, with the top functions by
# inclusive and by exclusive count. The X server's own work is not counted.
#   Usage: profile.sh [TICKS [FRAMES]]
# BUILD_DIR names the build directory, relative to the repository or absolute;
# build by default. Keeps the callgrind files when KEEP_PROFILES names a directory.
set -euo pipefail
cd "$(dirname "$0")/.."
ticks=${1:-200}
frames=${2:-100}
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$PWD/$build"

scripts/install-deps.sh
if ! command -v valgrind >/dev/null || [ ! -f /usr/include/valgrind/callgrind.h ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends valgrind
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target profile_run >/dev/null

state=$(mktemp -d)
trap 'tests/x11/xserver.sh stop "$state"; rm -rf "$state"' EXIT
tests/x11/xserver.sh start "$state" 1024x768x24 --wm
# The private X server's screen, also when started from a Wayland session.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export DISPLAY
DISPLAY=$(cat "$state/display")
# A gradient behind the windows, so that a moving cursor meets new colours.
convert -size 1024x768 -define gradient:angle=45 gradient:red-blue "$state/desktop.png"
display -window root "$state/desktop.png" || true

# profile LABEL WHAT COUNT
profile() {
    local out="$state/callgrind.$2"
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
        "$build/bench/profile_run" "$2" "$3" >"$state/valgrind.log" 2>&1 || {
        cat "$state/valgrind.log" >&2
        return 1
    }
    local dump
    dump=$(ls "$out".* | head -n 1)  # the counted part, dumped by profile_run itself
    local total
    total=$(callgrind_annotate "$dump" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    echo "### $1: $3 of them, $total instructions, $((total / $3)) per $2"
    echo "--- top by inclusive count"
    callgrind_annotate --inclusive=yes "$dump" | sed -n '/^Ir/,$p' | sed -n '3,22p'
    echo "--- top by exclusive count"
    callgrind_annotate "$dump" | sed -n '/^Ir/,$p' | sed -n '3,17p'
    echo
    [ -z "${KEEP_PROFILES:-}" ] || { mkdir -p "$KEEP_PROFILES"; cp "$dump" "$KEEP_PROFILES/callgrind.$2"; }
}

profile "picker tick, cursor moving" tick "$ticks"
profile "magnifier frame, cursor moving" frame "$frames"
