#!/bin/sh
# A private Wayland desktop for the wayland tests: a session bus, PipeWire
# and WirePlumber, mutter headless with its Xwayland, the real portal
# frontend with a backend that grants screen casts at once (and with
# --shortcuts a second one that grants global shortcuts), a pointer driver
# and a native client showing a known picture on every monitor.
#
#   session.sh start STATE_DIR --pattern-client PATH [--two-monitors | --scaled MODE | --monitor WxH] [--shortcuts]
#   session.sh stop  STATE_DIR
#
# One 1024x768 virtual monitor, or two side by side with the right one made
# primary, so that the left one lies at negative X measured from it. Or, with
# --scaled, a 1920x1200 monitor, primary and scaled, with a 1024x768 one at
# scale 1 right of it, each showing its own device pixels: MODE physical is
# GNOME's default layout (in device pixels) with scale 2, MODE logical its
# logical layout (the experimental scale-monitor-framebuffer) with 1.5.
# Or, with --monitor, one monitor of that size.
# Without --shortcuts the portal offers no GlobalShortcuts, as on GNOME 43.
#
# start leaves in STATE_DIR:
#   env           NAME=value lines: the environment of a program on this desktop
#   env-noportal  the same with a session bus of its own on which nothing runs
#   pointer.sock  the pointer driver (pointer.py), one client at a time
#   grants.log    one line per SelectSources the backend saw: "new" or "restored"
#   portal.name   the backend's bus name; org.deviv.Test.StopCasts on its
#                 /org/deviv/Test stops the casts as a user stopping the sharing
#   layout        with --scaled, the monitors as laid out (scaled_monitors.py's arguments)
#   shortcuts.name, shortcuts.log  with --shortcuts: the shortcuts backend's
#                 bus name, and its log of calls (shortcuts_portal.py)
#   pattern.log   the native client's output, its keyboard's events among them
#   pids          what it started; stop ends exactly those processes
# Everything else it starts with (HOME, XDG_*_HOME, XDG_RUNTIME_DIR) lies in
# STATE_DIR too, so nothing of the real user's is read or written.
#
# By hand: `set -a; . STATE_DIR/env; set +a`, then portal_client.py asks the
# portal for a cast as deviv does, and pointer.py's socket moves the pointer.
set -eu

usage() {
    echo "usage: $0 start STATE_DIR --pattern-client PATH [--two-monitors | --scaled physical|logical | --monitor WxH] [--shortcuts] | stop STATE_DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
monitors=1
size=1024x768
scaled=
shortcuts=false
pattern_client=
while [ $# -gt 0 ]; do
    case $1 in
        --two-monitors) monitors=2 ;;
        --scaled) [ $# -ge 2 ] || usage; scaled=$2; monitors=2; shift
            case $scaled in physical|logical) ;; *) usage ;; esac ;;
        --monitor) [ $# -ge 2 ] || usage; size=$2; shift ;;
        --shortcuts) shortcuts=true ;;
        --pattern-client) [ $# -ge 2 ] || usage; pattern_client=$2; shift ;;
        *) usage ;;
    esac
    shift
done

portal_name=org.freedesktop.impl.portal.desktop.devivtest
shortcuts_name=org.freedesktop.impl.portal.desktop.devivshortcuts
desktop_name=devivtest

. "$here/../started_processes.sh"
. "$here/desktop_services.sh"

stop_session() {
    stop_started
    rm -f "$state/env" "$state/env-noportal" "$state/display" "$state/shortcuts.name"
}

xwayland_display() { sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$state/mutter.log" | head -n 1; }

xwayland_answers() {
    display=$(xwayland_display)
    [ -n "$display" ] || return 1
    set -- "$state"/runtime/.mutter-Xwaylandauth.*
    [ -f "$1" ] || return 1
    xauthority=$1
    DISPLAY=$display XAUTHORITY=$xauthority xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

xwayland_root_is() {  # WIDTHxHEIGHT
    DISPLAY=$display XAUTHORITY=$xauthority xdpyinfo 2>/dev/null | grep -q "dimensions: *$1 pixels"
}

xwayland_primary_on_right() {  # the right one of two 1024-wide monitors
    DISPLAY=$display XAUTHORITY=$xauthority xrandr --listmonitors 2>/dev/null | grep '\*' | grep -q '+1024+0 '
}

case $action in
    start)
        [ -n "$pattern_client" ] && [ -x "$pattern_client" ] || usage
        mkdir -p "$state"
        stop_session  # leftovers of an interrupted run
        rm -rf "$state/runtime" "$state/home" "$state/portals"
        rm -f "$state"/*.log "$state"/*.address "$state"/*.pid "$state"/*.conf "$state/pointer.sock" "$state/layout"
        : > "$state/grants.log"
        : > "$state/shortcuts.log"
        mkdir -p "$state/home" "$state/portals"
        mkdir -m 0700 "$state/runtime"

        # mutter starts Xwayland only if the X socket folder is world-writable,
        # as systemd-tmpfiles makes it on a booted system.
        if [ ! -d /tmp/.X11-unix ]; then
            mkdir -m 1777 /tmp/.X11-unix
        elif [ -z "$(find /tmp/.X11-unix -maxdepth 0 -perm -1777)" ]; then
            chmod 1777 /tmp/.X11-unix 2>/dev/null || fail "/tmp/.X11-unix is not world-writable (mode 1777)"
        fi

        unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
        export HOME="$state/home"
        export XDG_RUNTIME_DIR="$state/runtime"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
        export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
        mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
        if [ "$scaled" = logical ]; then
            # Read by mutter as it starts: fractional scales, in a logical layout.
            export GSETTINGS_BACKEND=keyfile
            mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
            printf '[org/gnome/mutter]\nexperimental-features=['"'"'scale-monitor-framebuffer'"'"']\n' \
                > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
        fi

        start_buses_and_pipewire

        if [ -n "$scaled" ]; then
            set -- --virtual-monitor 1920x1200 --virtual-monitor 1024x768
        else
            set -- --virtual-monitor "$size"
            [ $monitors = 1 ] || set -- "$@" --virtual-monitor 1024x768
        fi
        start mutter mutter.log mutter --headless --wayland --wayland-display=wayland-deviv "$@"
        wait_for 200 xwayland_answers || fail "mutter and its Xwayland did not start"
        wait_for 100 has_owner org.gnome.Mutter.ScreenCast || fail "mutter's screen cast is not on the bus"
        # mutter ends its Xwayland itself; remembered in case it cannot.
        mutter_pid=$(sed -n 's/:mutter$//p' "$state/pids")
        for xwayland in $(ps -o pid= --ppid "$mutter_pid" -o comm= | sed -n 's/^ *\([0-9]*\) Xwayland$/\1/p'); do
            remember "$xwayland" Xwayland
        done
        # Before the pointer driver's session, which a new layout would end.
        if [ -n "$scaled" ]; then
            if [ "$scaled" = physical ]; then
                echo "Meta-0:2:0:0:primary Meta-1:1:1920:0" > "$state/layout"
                root=2944x1200
            else
                echo "Meta-0:1.5:0:0:primary Meta-1:1:1280:0" > "$state/layout"
                root=2304x800
            fi
            # shellcheck disable=SC2046 # one argument a monitor
            /usr/bin/python3 "$here/scaled_monitors.py" $(cat "$state/layout") > "$state/monitors.txt" 2>&1 ||
                fail "mutter did not take the scaled monitor layout"
            wait_for 100 xwayland_root_is $root || fail "Xwayland does not show the scaled layout"
        elif [ $monitors = 2 ]; then
            /usr/bin/python3 "$here/primary_right.py" > "$state/monitors.txt" 2>&1 ||
                fail "mutter did not take the monitor layout"
            wait_for 100 xwayland_primary_on_right || fail "Xwayland does not show the right monitor as primary"
        fi

        # The backend before the frontend, which looks for it when it starts.
        start grant_portal grant_portal.log /usr/bin/python3 "$here/grant_portal.py" "$portal_name" "$state/grants.log"
        wait_for 100 has_owner "$portal_name" || fail "the test portal backend did not start"
        start_permission_store
        cat > "$state/portals/$desktop_name.portal" <<EOF
[portal]
DBusName=$portal_name
Interfaces=org.freedesktop.impl.portal.ScreenCast;
UseIn=$desktop_name
EOF
        if $shortcuts; then
            start shortcuts_portal shortcuts_portal.log \
                /usr/bin/python3 "$here/shortcuts_portal.py" "$shortcuts_name" "$state/shortcuts.log"
            wait_for 100 has_owner "$shortcuts_name" || fail "the test shortcuts backend did not start"
            cat > "$state/portals/devivshortcuts.portal" <<EOF
[portal]
DBusName=$shortcuts_name
Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;
UseIn=$desktop_name
EOF
        fi
        start xdg-desktop-portal portal.log env XDG_DESKTOP_PORTAL_DIR="$state/portals" \
            XDG_CURRENT_DESKTOP=$desktop_name /usr/libexec/xdg-desktop-portal --replace --verbose
        wait_for 100 has_owner org.freedesktop.portal.Desktop || fail "xdg-desktop-portal did not start"

        start pointer.py pointer.log /usr/bin/python3 "$here/pointer.py" --listen "$state/pointer.sock"
        wait_for 100 says_ready pointer.log || fail "the pointer driver did not start"
        # Native Wayland only: no X display to fall back to.
        start "$(basename "$pattern_client")" pattern.log env WAYLAND_DISPLAY=wayland-deviv "$pattern_client" \
            ${scaled:+--device-pixels}
        wait_for 100 says_ready pattern.log || fail "the pattern client did not show its picture"

        echo "$portal_name" > "$state/portal.name"
        if $shortcuts; then echo "$shortcuts_name" > "$state/shortcuts.name"; fi
        common="WAYLAND_DISPLAY=wayland-deviv
DISPLAY=$display
XAUTHORITY=$xauthority
XDG_SESSION_TYPE=wayland
XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
HOME=$HOME
XDG_CONFIG_HOME=$XDG_CONFIG_HOME
XDG_DATA_HOME=$XDG_DATA_HOME
XDG_STATE_HOME=$XDG_STATE_HOME
XDG_CACHE_HOME=$XDG_CACHE_HOME"
        printf '%s\nDBUS_SESSION_BUS_ADDRESS=%s\n' "$common" "$DBUS_SESSION_BUS_ADDRESS" > "$state/env"
        printf '%s\nDBUS_SESSION_BUS_ADDRESS=%s\n' "$common" "$(cat "$state/emptybus.address")" > "$state/env-noportal"
        echo "Wayland desktop wayland-deviv with Xwayland $display, $monitors monitor(s)"
        ;;
    stop)
        stop_session
        ;;
    *)
        usage
        ;;
esac
