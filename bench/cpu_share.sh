#!/usr/bin/env bash
# CPU share of one core taken by the running picker and by the X server while
# it polls with the cursor still.   Usage: cpu_share.sh SERVER_PID [SECONDS]
set -euo pipefail
server=$1
seconds=${2:-10}
program="$(dirname "$0")/../build/deviv"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$program" >/dev/null 2>&1 &
picker=$!
trap 'kill "$picker" 2>/dev/null; wait "$picker" 2>/dev/null || true' EXIT
sleep 2  # start-up and first paint are not polling

picker_before=$(cpu_ticks "$picker")
server_before=$(cpu_ticks "$server")
sleep "$seconds"
picker_after=$(cpu_ticks "$picker")
server_after=$(cpu_ticks "$server")

hz=$(getconf CLK_TCK)
awk -v p=$((picker_after - picker_before)) -v s=$((server_after - server_before)) -v hz="$hz" -v t="$seconds" '
  BEGIN {
    printf "over %d s with the cursor still, share of one core:\n", t
    printf "  deviv       %5.1f %%\n", 100 * p / (hz * t)
    printf "  X server    %5.1f %%\n", 100 * s / (hz * t)
    printf "  together    %5.1f %%\n", 100 * (p + s) / (hz * t)
  }'
