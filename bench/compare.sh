#!/usr/bin/env bash
# deviv next to gpick, a well-known colour picker with a live readout, one after
# the other on one private X server (Xvfb 1024x768x24 + openbox) over a gradient
# desktop: CPU share of one core (the program and the X server) with the cursor
# still and moving, memory once settled, and start-up time to the first window
# on screen (median of several starts).
#
# deviv is measured as the picker alone and then with its magnifier shown; gpick
# in its "Color picker" tab, which shows the colour under the cursor and a
# zoomed view of the screen around it, live. The script checks that each
# program's window changes with the cursor and keeps screenshots to look at.
#
#   Usage: compare.sh [SECONDS [STARTS]]      (10 s per phase, 7 starts)
# BUILD_DIR names the build directory, relative to the repository or absolute;
# build by default. DEVIV names another deviv to measure (an older build, say)
# with this build's tools. OUT names where the screenshots go (a new temporary
# directory by default; printed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
starts=${2:-7}
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$PWD/$build"
out=${OUT:-$(mktemp -d /tmp/deviv-compare.XXXXXX)}
mkdir -p "$out"

scripts/install-deps.sh
if ! command -v gpick >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends gpick
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target deviv pointer first_window change_latency >/dev/null
pointer="$build/bench/pointer"
first_window="$build/bench/first_window"
change_latency="$build/bench/change_latency"
deviv=${DEVIV:-$build/deviv}

state=$(mktemp -d)
program=""
mover=""
cleanup() {
    [ -z "$mover" ] || kill "$mover" 2>/dev/null || true
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    tests/x11/xserver.sh stop "$state"
    rm -rf "$state"
}
trap cleanup EXIT
tests/x11/xserver.sh start "$state" 1024x768x24 --wm
# The private X server's screen, also when started from a Wayland session.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export DISPLAY
DISPLAY=$(cat "$state/display")
server=$(head -n 1 "$state/pids" | cut -d: -f1)
# Fresh settings for both, the same for both.
export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_RUNTIME_DIR="$state/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A gradient behind the windows, so that a moving cursor meets new colours.
convert -size 1024x768 -define gradient:angle=45 gradient:red-blue "$state/desktop.png"
display -window root "$state/desktop.png" || true

# Top left, away from both programs' windows (openbox centres them): neither
# is repainted for a pointer over it.
still=(60 60)
circle=(100 100 40)

source bench/shares.sh

declare -A figure

# share NAME KEY [moving]: the program's and the server's share of one core.
share() {
    if [ "${3:-}" = moving ]; then
        measure_shares "$program" "$server" "$seconds" "$pointer" "${circle[@]}"
    else
        "$pointer" move "${still[@]}"
        sleep 1
        measure_shares "$program" "$server" "$seconds"
    fi
    figure[$1,$2,program]=$program_share
    figure[$1,$2,server]=$server_share
    figure[$1,$2,both]=$(awk -v p="$program_share" -v s="$server_share" 'BEGIN { printf "%.2f", p + s }')
    figure[$1,$2,wakeups]=$program_wakeups
}

# memory NAME: resident set and proportional set size, MiB.
memory() {
    figure[$1,rss]=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' /proc/"$program"/status)
    figure[$1,pss]=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' /proc/"$program"/smaps_rollup)
}

# live NAME X Y WIDTH HEIGHT: does the window's area change when the cursor
# moves between two points of the desktop? Keeps both screenshots.
live() {
    local shot
    for shot in a b; do
        if [ $shot = a ]; then "$pointer" move 30 700; else "$pointer" move 990 30; fi
        sleep 1
        import -window root "$out/$1-$shot.png"
    done
    local changed
    changed=$(compare -metric AE -extract "$4x$5+$2+$3" "$out/$1-a.png" "$out/$1-b.png" null: 2>&1 || true)
    figure[$1,live]=$changed
    if [ "${changed%%.*}" -gt 0 ] 2>/dev/null; then
        echo "  $1: $changed pixels of its window change with the cursor (screenshots $out/$1-a.png, -b.png)"
    else
        echo "  $1: its window did NOT change with the cursor ($changed); see $out/$1-a.png, -b.png" >&2
    fi
}

# startup NAME COMMAND...: median of $starts starts after one not counted.
startup() {
    local name=$1
    shift
    "$first_window" 30 "$@" >/dev/null 2>&1 || true  # caches warm
    local times=()
    for _ in $(seq "$starts"); do
        times+=("$("$first_window" 30 "$@" 2>/dev/null | cut -d' ' -f1)")
        sleep 0.5
    done
    figure[$name,start]=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }')
    figure[$name,start_range]=$(printf '%s\n' "${times[@]}" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", lo, hi }')
}

# run NAME COMMAND...: starts the program and waits for its window.
run() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    program=$!
    local position
    position=$("$first_window" --of "$program" 30)
    read -r _ _ window_x window_y <<<"$position"
    figure[$name,window]="$window_x $window_y"
    sleep 3  # start-up and first paints are not the steady state
}

end_program() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=""
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "start-up, $starts starts each..."
startup deviv "$deviv"
startup gpick gpick

echo "deviv, picker alone, then with the magnifier..."
run deviv "$deviv"
live deviv $window_x $window_y 129 145
share deviv still
share deviv moving moving
memory deviv
"$change_latency" 50 | tee "$state/latency"
# The magnifier strip, in the picker's client area.
"$pointer" click "$((window_x + 20))" "$((window_y + 125))"
"$pointer" window "Screen Zoom" 5 >/dev/null
sleep 2
share zoom still
share zoom moving moving
memory zoom
live zoom "$window_x" "$window_y" 140 240
end_program

echo "gpick, Color picker tab..."
run gpick gpick
live gpick $window_x $window_y 640 447
share gpick still
share gpick moving moving
memory gpick
end_program
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() {  # row LABEL KEY
    printf "%-34s %9s %11s %9s   %6s %8s\n" "$1" "${figure[deviv,$2]}" "${figure[zoom,$2]:-}" "${figure[gpick,$2]}" \
        "$(ratio "${figure[deviv,$2]}" "${figure[gpick,$2]}")" \
        "$( [ -n "${figure[zoom,$2]:-}" ] && ratio "${figure[zoom,$2]}" "${figure[gpick,$2]}")"
}
figure[zoom,start]=""
echo
printf "%-34s %9s %11s %9s   %6s %8s\n" "" deviv "+magnifier" gpick "d / g" "d+m / g"
printf "%-34s %9s %11s %9s\n" "start-up to a window on screen, ms" "${figure[deviv,start]}" "" "${figure[gpick,start]}"
printf "%-34s %9s %11s %9s   %6s\n" "  (range over the starts)" "${figure[deviv,start_range]}" "" \
    "${figure[gpick,start_range]}" "$(ratio "${figure[deviv,start]}" "${figure[gpick,start]}")"
for phase in still moving; do
    echo "CPU share of one core, cursor $phase, %:"
    row "  program" "$phase,program"
    row "  X server" "$phase,server"
    row "  together" "$phase,both"
    row "  program's wake-ups a second" "$phase,wakeups"
done
echo "$(cat "$state/latency")"
echo "memory once settled, MiB:"
row "  VmRSS" rss
row "  PSS" pss
echo
echo "goals: deviv at most half of gpick in CPU share, memory and start-up (ratio <= 0.50);"
echo "with the cursor still, at most 0.05 of gpick's CPU share and 1 wake-up a second"
echo "screenshots: $out"
