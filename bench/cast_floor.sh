#!/usr/bin/env bash
# What a screen cast costs mutter's own memory, by kind of mapping, so that
# deviv's share can be told from the least any consumer costs: one run per
# consumer, each on a new headless desktop (tests/wayland/session.sh) of one
# monitor, with an X11 window redrawn 30 times a second so that mutter fills
# every buffer it has. mutter is measured after 20 s of that (its own heap
# grows for about half a minute of redraws, cast or none), then after 15 s
# with the consumer, then 5 s after it ended. Pictures: how many full
# pictures the plain consumer had in those 15 s; fewer means mutter found
# no buffer free and dropped them.
#   Usage: cast_floor.sh [WxH [CONSUMER...]]   (1920x1080; none plain:1 plain:2 plain:4 deviv)
# CONSUMER: none; plain:N, bench/cast_consumer asking N buffers of a portal
# cast (tests/wayland/portal_client.py); deviv, the built program, or
# deviv:PATH another one. BUILD_DIR as for wayland_memory.sh; needs the
# benchmarks and the wayland tests built there.
set -euo pipefail
size=${1:-1920x1080}
shift || true
consumers=("$@")
[ ${#consumers[@]} -gt 0 ] || consumers=(none plain:1 plain:2 plain:4 deviv)
repository="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$repository/$build"

state=$(mktemp -d)
session="$state/wayland"
cleanup() {
    [ ! -s "$session/pids" ] || "$repository/tests/wayland/session.sh" stop "$session"
    rm -rf "$state"
}
trap cleanup EXIT

# mutter's resident memory, MiB: the cast's buffers (its memfds, which it
# maps to write), its heap, and all of it.
memory() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { kind = $6 ~ /mutter-screen-cast/ ? "cast" : ($6 == "[heap]" ? "heap" : "other") }
         /^Rss:/ { rss[kind] += $2; total += $2 }
         END { printf "%.1f %.1f %.1f", rss["cast"] / 1024, rss["heap"] / 1024, total / 1024 }' "/proc/$1/smaps"
}

run() {  # CONSUMER: before, with and after, each as memory() gives them; and the buffers agreed
    "$repository/tests/wayland/session.sh" start "$session" --monitor "$size" \
        --pattern-client "$build/tests/wayland/wayland_pattern_client" > /dev/null
    (
        set -a
        source "$session/env"
        set +a
        local compositor client="" portal="" buffers=0 pictures=-
        compositor=$(sed -n 's/:mutter$//p' "$session/pids")
        rm -f "$state/consumer.log"
        "$build/bench/draw" animate 600 400 30 60 &
        sleep 20  # mutter's own warm-up, the same in every run
        echo "$(memory "$compositor")"
        case $1 in
            plain:*)
                "$repository/tests/wayland/portal_client.py" > "$state/portal.log" 2>&1 &
                portal=$!
                for _ in $(seq 100); do grep -q "^streams" "$state/portal.log" && break; sleep 0.1; done
                "$build/bench/cast_consumer" "$(sed -n 's/^streams: \[(\([0-9]*\),.*/\1/p' "$state/portal.log")" \
                    "${1#plain:}" > "$state/consumer.log" &
                client=$! ;;
            deviv*)
                local program=${1#deviv}
                program=${program#:}
                "${program:-$build/deviv}" > "$state/deviv.log" 2>&1 &
                client=$! ;;
        esac
        sleep 15
        [ -z "$client" ] || buffers=$(grep -c 'mutter-screen-cast' "/proc/$compositor/maps" || true)
        [ ! -s "$state/consumer.log" ] || pictures=$(tail -n 1 "$state/consumer.log" | awk '{ print $4 }')
        echo "$(memory "$compositor") $buffers $pictures"
        [ -z "$client" ] || kill "$client"
        [ -z "$portal" ] || kill "$portal"
        sleep 5
        echo "$(memory "$compositor")"
        wait
    ) | paste -sd ' '
    "$repository/tests/wayland/session.sh" stop "$session"
}

echo "mutter's resident memory at $size, MiB: cast buffers / heap / all"
printf "%-10s %22s %22s %8s %9s %22s\n" consumer before with buffers pictures after
for consumer in "${consumers[@]}"; do
    run "$consumer" > "$state/figures"
    read -r b_cast b_heap b_all w_cast w_heap w_all buffers pictures a_cast a_heap a_all < "$state/figures"
    printf "%-10s %22s %22s %8s %9s %22s\n" "$consumer" "$b_cast / $b_heap / $b_all" "$w_cast / $w_heap / $w_all" \
        "$buffers" "$pictures" "$a_cast / $a_heap / $a_all"
done
