#!/usr/bin/env bash
# What deviv costs while the screen is busy away from a resting pointer, the
# magnifier hidden, on a private Xvfb with openbox: the share of one core and
# the wake-ups a second (all threads), and with a flood of drawings the
# resident memory before and after.
#   - `xterm -e yes` elsewhere, no compositor; the same on a server without
#     DAMAGE, where deviv reads the screen at every tick as it used to;
#   - a flood of one-pixel drawings elsewhere, FLOOD seconds;
#   - a 60 fps animation elsewhere under picom's glx backend, which reports
#     every repaint as damage to the whole screen.
#
#   Usage: busy_elsewhere.sh [SECONDS [FLOOD]]        (10 s, 60 s)
# BUILD_DIR names the build directory (build by default). DEVIV_BEFORE names
# another deviv (an older build, say), measured side by side with this one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
flood_seconds=${2:-60}
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$PWD/$build"

scripts/install-deps.sh
for tool in xterm picom; do
    command -v $tool >/dev/null && continue
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $tool
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target deviv pointer draw >/dev/null
pointer="$build/bench/pointer"
draw="$build/bench/draw"
programs=("$build/deviv")
labels=(this)
if [ -n "${DEVIV_BEFORE:-}" ]; then
    programs=("$DEVIV_BEFORE" "${programs[@]}")
    labels=(before "${labels[@]}")
fi

source bench/shares.sh

state=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    tests/x11/xserver.sh stop "$state/x"
    rm -rf "$state"
}
trap cleanup EXIT
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export HOME="$state/home" XDG_RUNTIME_DIR="$state/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# server [--without=EXTENSION]: a fresh private server; sets DISPLAY and server.
server() {
    tests/x11/xserver.sh stop "$state/x"
    tests/x11/xserver.sh start "$state/x" 1024x768x24 --wm "$@" >/dev/null
    DISPLAY=$(cat "$state/x/display")
    export DISPLAY
    server=$(head -n 1 "$state/x/pids" | cut -d: -f1)
    xsetroot -solid '#304050'
}

# start COMMAND...: in the background, ended by cleanup; sets started_pid.
start() {
    "$@" >/dev/null 2>&1 &
    started_pid=$!
    started+=("$started_pid")
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

rss_kib() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

# measure PROGRAM LABEL: the program started, the pointer at rest far from
# the drawing (top left; openbox centres the picker), settled, measured.
measure() {
    start "$1"
    local program=$started_pid
    "$pointer" move 40 40
    sleep 2
    measure_shares "$program" "$server" "$seconds"
    printf '%-44s %-7s %8s %% %10s/s\n' "$2" "$3" "$program_share" "$program_wakeups"
    stop "$program"
}

printf '%-44s %-7s %10s %12s\n' "what runs elsewhere" deviv "CPU" "wake-ups"

server --without=DAMAGE
start xterm -geometry 60x20+560+420 -e yes
busy=$started_pid
for i in "${!programs[@]}"; do measure "${programs[$i]}" "xterm -e yes, no DAMAGE (polling)" "${labels[$i]}"; done
stop "$busy"

server
start xterm -geometry 60x20+560+420 -e yes
busy=$started_pid
for i in "${!programs[@]}"; do measure "${programs[$i]}" "xterm -e yes, no compositor" "${labels[$i]}"; done
stop "$busy"

start picom --backend glx --no-fading-openclose
compositor=$started_pid
start "$draw" animate 800 600 60 $((seconds * 10))
busy=$started_pid
for i in "${!programs[@]}"; do measure "${programs[$i]}" "60 fps animation, picom glx" "${labels[$i]}"; done
stop "$busy"
stop "$compositor"

for i in "${!programs[@]}"; do
    start "${programs[$i]}"
    program=$started_pid
    "$pointer" move 40 40
    sleep 2
    before=$(rss_kib "$program")
    start "$draw" flood 800 600 "$flood_seconds"
    flood=$started_pid
    measure_shares "$program" "$server" "$flood_seconds"
    after=$(rss_kib "$program")
    printf '%-44s %-7s %8s %% %10s/s   resident %d -> %d KiB\n' "flood of drawings, ${flood_seconds} s" \
        "${labels[$i]}" "$program_share" "$program_wakeups" "$before" "$after"
    stop "$flood"
    stop "$program"
done
