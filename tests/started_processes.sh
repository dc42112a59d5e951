# Sourced by the scripts that start the tiers' servers and desktops
# (tests/x11/xserver.sh, tests/wayland/session.sh). What they start is listed
# in "$state/pids", a "PID:NAME" line each, NAME what its command line holds,
# and ended by pid, never by name.

# Is PID still the process we started, and not a recycled pid?
is_ours() {
    [ -r "/proc/$1/cmdline" ] || return 1
    tr '\0' ' ' < "/proc/$1/cmdline" | grep -q -e "$2"
}

# Ends every process "$state/pids" lists, the last started first (clients
# before their servers): SIGTERM, and SIGKILL for one still there after 5 s.
stop_started() {
    [ -f "$state/pids" ] || return 0
    for entry in $(tac "$state/pids"); do
        pid=${entry%%:*}
        name=${entry#*:}
        is_ours "$pid" "$name" || continue
        kill -TERM "$pid" 2>/dev/null || true
        tries=0
        while is_ours "$pid" "$name" && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        if is_ours "$pid" "$name"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    rm -f "$state/pids"
}

wait_for() {  # wait_for TENTHS COMMAND...: poll until COMMAND succeeds
    tenths=$1
    shift
    while [ "$tenths" -gt 0 ]; do
        if "$@"; then return 0; fi
        sleep 0.1
        tenths=$((tenths - 1))
    done
    return 1
}
