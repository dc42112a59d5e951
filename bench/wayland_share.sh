#!/usr/bin/env bash
# CPU share of one core taken by the running picker, by the compositor and by
# Xwayland on a headless Wayland desktop (tests/wayland/session.sh), where the
# program reads the screen from the portal's cast: the picker alone and with
# the magnifier shown, each with the cursor still and moving, over a still
# picture and over a window that redraws 60 times a second (weston-simple-shm);
# the picker with the cursor still while a clock elsewhere redraws once a
# second (the pattern client's block, away from the cursor: no news to the
# program, which should wake a few times a second at most); and the memory
# the program holds, the cast's frames included.
#   Usage: wayland_share.sh [SECONDS]
# BUILD_DIR names the build directory, relative to the repository or absolute;
# build by default. Needs the wayland tests built there. DEVIV names another
# deviv to measure (an older build, say).
set -euo pipefail
seconds=${1:-10}
repository="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$repository/$build"
program=${DEVIV:-$build/deviv}
pointer="$repository/bench/cast_pointer.py"

still_x=100 still_y=100
circle=(200 200 50)
strip_x=20 strip_y=125

source "$repository/bench/shares.sh"

state=$(mktemp -d)
picker="" redrawing="" mover="" clock=""
cleanup() {
    [ -z "$clock" ] || kill "$clock" 2>/dev/null || true
    [ -z "$mover" ] || kill "$mover" 2>/dev/null || true
    [ -z "$redrawing" ] || kill "$redrawing" 2>/dev/null || true
    [ -z "$picker" ] || kill "$picker" 2>/dev/null || true
    wait 2>/dev/null || true
    "$repository/tests/wayland/session.sh" stop "$state"
    rm -rf "$state"
}
trap cleanup EXIT
"$repository/tests/wayland/session.sh" start "$state" --pattern-client "$build/tests/wayland/wayland_pattern_client" >/dev/null
set -a
source "$state/env"
set +a
export DEVIV_POINTER_SOCKET="$state/pointer.sock"
compositor=$(sed -n 's/:mutter$//p' "$state/pids")
xwayland=$(sed -n 's/:Xwayland$//p' "$state/pids" | head -n 1)

"$program" > "$state/deviv.log" 2>&1 &
picker=$!
read -r picker_x picker_y < <("$build/bench/pointer" window "RAVA ZAZID UvUZIR I1.5" 10)
"$pointer" move "$still_x" "$still_y"
sleep 2  # start-up, the cast's first frames

memory() { awk '/^(Rss|Pss|Anonymous):/ { printf "%s %.1f MiB  ", $1, $2 / 1024 }' "/proc/$picker/smaps_rollup"; }

# measure LABEL [moving]: the three shares over $seconds, and the program's memory.
measure() {
    if [ "${2:-}" = moving ]; then
        "$pointer" move-pattern "$((seconds + 1))" "${circle[@]}" &
        mover=$!
        sleep 0.5
    fi
    local p0 c0 x0 w0 p1 c1 x1 w1
    p0=$(cpu_ns "$picker") c0=$(cpu_ns "$compositor") x0=$(cpu_ns "$xwayland") w0=$(switches "$picker")
    sleep "$seconds"
    p1=$(cpu_ns "$picker") c1=$(cpu_ns "$compositor") x1=$(cpu_ns "$xwayland") w1=$(switches "$picker")
    if [ -n "$mover" ]; then
        wait "$mover"
        mover=""
        "$pointer" move "$still_x" "$still_y"
    fi
    awk -v label="$1" -v p=$((p1 - p0)) -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v t="$seconds" \
        -v memory="$(memory)" '
      BEGIN { s = 1e7 * t; printf "  %-44s %6.2f %%  %6.2f %%  %6.2f %%  %8.1f   %s\n", label, p / s, c / s, x / s, w / t, memory }'
}

echo "On a headless Wayland desktop (mutter, one 1024x768 monitor), the screen from the cast:"
printf "%-46s %8s  %8s  %8s  %8s\n" "share of one core, $seconds s each:" deviv mutter Xwayland "wake-ups/s"

pattern=$(sed -n 's/:wayland_pattern_client$//p' "$state/pids")
(while kill -USR1 "$pattern"; do sleep 1; done) &
clock=$!
sleep 1
measure "picker, cursor still, a clock elsewhere (1/s)"
kill "$clock"
wait "$clock" 2>/dev/null || true
clock=""
for screen in still redrawing; do
    if [ $screen = redrawing ]; then
        weston-simple-shm > /dev/null 2>&1 &
        redrawing=$!
        sleep 1
    fi
    measure "picker, cursor still, $screen screen"
    measure "picker, cursor moving, $screen screen" moving
    "$pointer" click "$((picker_x + strip_x))" "$((picker_y + strip_y))"
    sleep 2  # the magnifier's first frames
    measure "magnifier shown, cursor still, $screen screen"
    measure "magnifier shown, cursor moving, $screen screen" moving
    "$pointer" click "$((picker_x + strip_x))" "$((picker_y + strip_y))"
    "$pointer" move "$still_x" "$still_y"
done
