# Sourced by the scripts that start the tiers' servers and desktops
# (tests/x11/xserver.sh, tests/desktops/desktop.sh, tests/wayland/session.sh).
# What they start is listed in "$state/pids", a "PID:NAME" line each, NAME what
# its command line holds, and ended by pid, never by name.

remember() {  # remember PID NAME: NAME is what its command line must hold
    echo "$1:$2" >> "$state/pids"
}

# Background children write to files: CTest waits on any pipe left open.
start() {  # start NAME LOG COMMAND...
    name=$1
    log=$2
    shift 2
    "$@" < /dev/null > "$state/$log" 2>&1 &
    remember $! "$name"
}

# Is PID still the process we started, and not a recycled pid? One that
# ends while it is read is not.
is_ours() {
    [ -r "/proc/$1/cmdline" ] || return 1
    { tr '\0' ' ' < "/proc/$1/cmdline"; } 2>/dev/null | grep -q -e "$2"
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

display_announced() { grep -q '^[0-9][0-9]*$' "$state/displayfd" 2>/dev/null; }

wm_running() {  # wm_running DISPLAY
    # A window manager announces itself on the root once it manages the screen.
    xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

has_owner() {  # has_owner NAME: on the session bus
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# A session bus listening in $state/runtime that activates nothing: its
# configuration in $state/NAME.conf, its address in $state/NAME.address.
start_bus() {  # start_bus NAME
    cat > "$state/$1.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$state/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$state/$1.conf" --fork --print-address=3 --print-pid=4 \
        3> "$state/$1.address" 4> "$state/$1.pid" < /dev/null > "$state/$1.log" 2>&1 || return 1
    remember "$(cat "$state/$1.pid")" dbus-daemon
}
