#!/usr/bin/env bash
# CPU share of one core taken by the running picker and by the X server: the
# picker alone, then with the magnifier shown, each with the cursor still and
# with it moving round a circle (one step every 10 ms, through XTest).
#   Usage: cpu_share.sh SERVER_PID [SECONDS]
# BUILD_DIR names the build directory, relative to the repository or absolute;
# build by default.
set -euo pipefail
server=$1
seconds=${2:-10}
repository="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$repository/$build"
program="$build/deviv"
pointer="$build/bench/pointer"

# Away from both windows, so that neither is repainted for the cursor's sake.
still_x=100 still_y=100
circle=(200 200 50)
# Picker client pixel on the magnifier strip.
strip_x=20 strip_y=125

source "$repository/bench/shares.sh"

"$program" >/dev/null 2>&1 &
picker=$!
mover=""
cleanup() {
    [ -z "$mover" ] || kill "$mover" 2>/dev/null || true
    kill "$picker" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

# measure LABEL [moving]: deviv's and the server's share over $seconds.
measure() {
    if [ "${2:-}" = moving ]; then
        measure_shares "$picker" "$server" "$seconds" "$pointer" "${circle[@]}"
    else
        measure_shares "$picker" "$server" "$seconds"
    fi
    awk -v label="$1" -v p="$program_share" -v s="$server_share" '
      BEGIN { printf "  %-34s %6.2f %%   %6.2f %%   %6.2f %%\n", label, p, s, p + s }'
}

read -r picker_x picker_y < <("$pointer" window "RAVA ZAZID UvUZIR I1.5" 10)
"$pointer" move "$still_x" "$still_y"
sleep 2  # start-up and first paint are not polling

printf "%-36s %8s   %8s   %8s\n" "share of one core, $seconds s each:" deviv "X server" together
measure "picker, cursor still"
measure "picker, cursor moving" moving

"$pointer" click "$((picker_x + strip_x))" "$((picker_y + strip_y))"
"$pointer" window "Screen Zoom" 5 >/dev/null
"$pointer" move "$still_x" "$still_y"
sleep 2  # the magnifier's first frames
measure "magnifier shown, cursor still"
measure "magnifier shown, cursor moving" moving
