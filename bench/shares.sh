# Sourced by the benchmark scripts: the share of one core that a program and
# the X server take, from their CPU time.

# CPU time of all of a process's threads, in nanoseconds: /proc/PID/stat counts
# 10 ms ticks, too coarse for a share of a few seconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f\n", sum }'; }

# Times any of a process's threads was switched in, voluntarily or not: its
# wake-ups. A process that sleeps in its event loop makes no X requests either.
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches:/ { sum += $2 } END { printf "%.0f\n", sum }'; }

# measure_shares PROGRAM_PID SERVER_PID SECONDS [POINTER X Y RADIUS]
# Sets program_share and server_share (per cent of one core over SECONDS),
# and program_wakeups (the program's wake-ups a second).
# Given the pointer tool and a circle, the cursor goes round it meanwhile, a
# little longer than the measurement on both sides; mover holds its pid, for
# the caller's cleanup.
measure_shares() {
    local program=$1 server=$2 seconds=$3
    if [ $# -eq 7 ]; then
        "$4" move-pattern "$((seconds + 1))" "$5" "$6" "$7" &
        mover=$!
        sleep 0.5
    fi
    local p0 s0 w0 p1 s1 w1
    p0=$(cpu_ns "$program")
    s0=$(cpu_ns "$server")
    w0=$(switches "$program")
    sleep "$seconds"
    p1=$(cpu_ns "$program")
    s1=$(cpu_ns "$server")
    w1=$(switches "$program")
    if [ -n "${mover:-}" ]; then
        wait "$mover"
        mover=""
    fi
    program_share=$(awk -v d=$((p1 - p0)) -v t="$seconds" 'BEGIN { printf "%.2f", 100 * d / (1e9 * t) }')
    server_share=$(awk -v d=$((s1 - s0)) -v t="$seconds" 'BEGIN { printf "%.2f", 100 * d / (1e9 * t) }')
    program_wakeups=$(awk -v d=$((w1 - w0)) -v t="$seconds" 'BEGIN { printf "%.1f", d / t }')
}
