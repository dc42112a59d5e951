#!/usr/bin/env bash
# Memory of the running picker at large monitor sizes: on a headless Wayland
# desktop (tests/wayland/session.sh, one monitor of each size), where it reads
# the screen from the portal's cast, and on a private X server of the same
# size (Xvfb + openbox) for comparison; and mutter's own memory before the
# picker starts, while it runs and after it has ended. Each measurement
# follows SECONDS of the busiest use: the magnifier shown and the pointer
# going round a circle, which redraws the picker's windows and so the
# monitor, so that the compositor fills every buffer of the cast.
# Also counted: the compositor's buffers the picker was given (their files),
# how many of them it has mapped, and how much of mutter's memory they are
# (mutter maps each to write it): deviv's share of mutter's growth, which
# also holds mutter's own heap growing with redraws, cast or none (see
# cast_floor.sh).
#   Usage: wayland_memory.sh [SECONDS [WxH...]]   (5 s; 1920x1080 3840x2160)
# BUILD_DIR names the build directory, relative to the repository or absolute;
# build by default. Needs the wayland tests built there. DEVIV names another
# deviv to measure (an older build, say).
set -euo pipefail
seconds=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
repository="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$repository/$build"
program=${DEVIV:-$build/deviv}
pointer="$build/bench/pointer"
title="RAVA ZAZID UvUZIR I1.5"

still=(100 100)
circle=(200 200 50)
strip=(20 125)  # the strip that shows the magnifier, in the picker's window

state=$(mktemp -d)
session="$state/wayland" xserver="$state/x11"
picker=""
# The picker a measurement started, ended with it (each runs in a subshell).
ends() {
    [ -z "$picker" ] || kill "$picker" 2>/dev/null || true
    wait 2>/dev/null || true
}
# Each desktop is stopped by the measurement that started it; here too, when
# one was interrupted.
cleanup() {
    [ ! -s "$session/pids" ] || "$repository/tests/wayland/session.sh" stop "$session"
    [ ! -s "$xserver/pids" ] || "$repository/tests/x11/xserver.sh" stop "$xserver"
    rm -rf "$state"
}
trap cleanup EXIT

rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# The resident part of a process's mappings of the cast's buffers.
cast_rss() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { cast = $6 ~ /mutter-screen-cast/ } cast && /^Rss:/ { kb += $2 }
         END { printf "%.1f", kb / 1024 }' "/proc/$1/smaps"
}

# busy MOVE_TOOL: the picker started, its magnifier shown, the pointer moved
# round the circle for $seconds.
busy() {
    "$program" > "$state/deviv.log" 2>&1 &
    picker=$!
    local x y
    read -r x y < <("$pointer" window "$title" 10)
    "$1" click "$((x + strip[0]))" "$((y + strip[1]))"
    "$1" move "${still[@]}"
    "$1" move-pattern "$seconds" "${circle[@]}"
}

stop_picker() {
    kill "$picker"
    wait "$picker" 2>/dev/null || true
    picker=""
}

x11() {  # SIZE: the picker's resident memory on X11
    "$repository/tests/x11/xserver.sh" start "$xserver" "${1}x24" --wm > /dev/null
    (
        trap ends EXIT
        unset WAYLAND_DISPLAY XDG_SESSION_TYPE
        DISPLAY=$(cat "$xserver/display")
        export DISPLAY
        busy "$pointer"
        rss "$picker"
        stop_picker
    )
    "$repository/tests/x11/xserver.sh" stop "$xserver"
}

wayland() {  # SIZE: mutter's memory before, the picker's and mutter's while, mutter's after; buffers
    "$repository/tests/wayland/session.sh" start "$session" --monitor "$1" \
        --pattern-client "$build/tests/wayland/wayland_pattern_client" > /dev/null
    (
        trap ends EXIT
        set -a
        source "$session/env"
        set +a
        export DEVIV_POINTER_SOCKET="$session/pointer.sock"
        local compositor before during buffers mapped in_mutter
        compositor=$(sed -n 's/:mutter$//p' "$session/pids")
        "$repository/bench/cast_pointer.py" move-pattern "$seconds" "${circle[@]}"
        before=$(rss "$compositor")
        busy "$repository/bench/cast_pointer.py"
        during=$(rss "$compositor")
        in_mutter=$(cast_rss "$compositor")
        buffers=$(find "/proc/$picker/fd" -lname '/memfd:mutter-screen-cast*' | wc -l)
        mapped=$(grep -c 'mutter-screen-cast' "/proc/$picker/maps" || true)
        echo "$(rss "$picker") $before $during $in_mutter $buffers $mapped"
        stop_picker
        "$repository/bench/cast_pointer.py" move-pattern "$seconds" "${circle[@]}"
        rss "$compositor"
    ) | paste -sd ' '
    "$repository/tests/wayland/session.sh" stop "$session"
}

echo "Resident memory, MiB, after $seconds s with the magnifier shown and the pointer moving:"
printf "%-10s %8s %10s %15s %15s %14s %14s %9s %7s\n" monitor "deviv X11" "deviv cast" "mutter before" "mutter with" \
    "of it buffers" "mutter after" buffers mapped
for size in "${sizes[@]}"; do
    on_x11=$(x11 "$size")
    # Not read from a process substitution: the script would not wait for
    # the desktop to be stopped.
    wayland "$size" > "$state/figures"
    read -r on_cast before during in_mutter buffers mapped after < "$state/figures"
    printf "%-10s %8s %10s %15s %15s %14s %14s %9s %7s\n" "$size" "$on_x11" "$on_cast" "$before" "$during" "$in_mutter" \
        "$after" "$buffers" "$mapped"
done
echo "goal: deviv cast at most deviv X11 + 10 MiB; mutter with deviv no higher than before"
