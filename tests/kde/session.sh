#!/bin/sh
# A private KDE Plasma Wayland desktop for the kde tests: a session bus,
# PipeWire and WirePlumber, KWin headless (--virtual) with its Xwayland and
# its global shortcuts, the permission store, the real portal frontend with
# KDE's own backend, a pointer and keyboard driver (fake_input) and a native
# window (the wayland tests' pattern client) amid the empty desktop.
#
#   session.sh start STATE_DIR --fake-input PATH --pattern-client PATH [--two-monitors | --window-cast]
#   session.sh stop  STATE_DIR
#
# One 1024x768 virtual monitor, or two side by side, the left one primary
# and the native window on it. KDE's share dialog cannot load here, so the
# cast is granted ahead, as a user who once ticked "remember": a restore token
# in the permission store (seed_cast.py) and in deviv's own token file.
# KWin's virtual monitors cast no pictures, only the cursor; its windows do.
# With --window-cast the native window is fullscreen and the grant names it
# instead of the monitor: KDE's backend casts it, whatever deviv asks for,
# so the cast shows the colours of the whole monitor but deviv's own windows.
#
# start leaves in STATE_DIR what the wayland tests' session.sh leaves (env,
# env-noportal, pointer.sock, pattern.log, pids; see there), and
#   seeded-token  the token granted ahead
# HOME and the XDG folders lie in STATE_DIR, made anew at each start: KDE
# keeps global shortcuts in ~/.config/kglobalshortcutsrc.
set -eu

usage() {
    echo "usage: $0 start STATE_DIR --fake-input PATH --pattern-client PATH [--two-monitors | --window-cast]" \
        "| stop STATE_DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
fake_input=
pattern_client=
monitors=1
window_cast=false
while [ $# -gt 0 ]; do
    case $1 in
        --two-monitors) monitors=2 ;;
        --window-cast) window_cast=true ;;
        --fake-input) [ $# -ge 2 ] || usage; fake_input=$2; shift ;;
        --pattern-client) [ $# -ge 2 ] || usage; pattern_client=$2; shift ;;
        *) usage ;;
    esac
    shift
done

socket=wayland-deviv-kde

. "$here/../started_processes.sh"
. "$here/../wayland/desktop_services.sh"

stop_session() {
    stop_started
    rm -f "$state/env" "$state/env-noportal"
}

# KWin starts Xwayland itself, on the first free display, with no cookie:
# the display is on Xwayland's command line.
xwayland_started() {
    kwin_pid=$(sed -n 's/:kwin_wayland$//p' "$state/pids")
    xwayland=$(ps -o pid= -o comm= --ppid "$kwin_pid" | sed -n 's/^ *\([0-9]*\) Xwayland$/\1/p' | head -n 1)
    [ -n "$xwayland" ] || return 1
    display=$({ tr '\0' '\n' < "/proc/$xwayland/cmdline"; } 2>/dev/null | grep '^:[0-9]*$' | head -n 1)
    [ -n "$display" ] && DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The native window's uuid, as a KWin script prints it into KWin's log.
kwin() {  # kwin METHOD ARGUMENT...: on KWin's /Scripting
    method=$1
    shift
    gdbus call --session --dest org.kde.KWin --object-path /Scripting --method "org.kde.kwin.Scripting.$method" "$@" \
        > /dev/null
}
list_windows() {
    echo 'workspace.clientList().forEach(function (c) {
    print("deviv-window " + c.resourceClass + " " + c.internalId);
});' > "$state/windows.js"
    kwin loadScript "$state/windows.js" deviv-windows && kwin start
}
pattern_uuid() { sed -n 's/.*deviv-window deviv-test-pattern \({[-0-9a-f]*}\).*/\1/p' "$state/kwin.log" | tail -n 1; }
has_pattern_uuid() { [ -n "$(pattern_uuid)" ]; }

case $action in
    start)
        [ -x "$fake_input" ] && [ -x "$pattern_client" ] || usage
        mkdir -p "$state"
        stop_session  # leftovers of an interrupted run
        rm -rf "$state/runtime" "$state/home" "$state/portals" "$state/bin"
        rm -f "$state"/*.log "$state"/*.address "$state"/*.pid "$state"/*.conf "$state/pointer.sock" "$state/seeded-token"
        mkdir -p "$state/home" "$state/portals" "$state/bin"
        mkdir -m 0700 "$state/runtime"

        # Xwayland's socket folder is world-writable on a booted system.
        if [ ! -d /tmp/.X11-unix ]; then
            mkdir -m 1777 /tmp/.X11-unix
        elif [ -z "$(find /tmp/.X11-unix -maxdepth 0 -perm -1777)" ]; then
            chmod 1777 /tmp/.X11-unix 2>/dev/null || fail "/tmp/.X11-unix is not world-writable (mode 1777)"
        fi

        unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_SESSION_TYPE
        export HOME="$state/home"
        export XDG_RUNTIME_DIR="$state/runtime"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
        export XDG_CURRENT_DESKTOP=KDE GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
        mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"

        start_buses_and_pipewire

        # The native window in the middle, where the tests expect it. A
        # screen edge that does something pushes the pointer back a pixel:
        # none here, so that the pointer reaches the corners.
        printf '[Windows]\nPlacement=Centered\nElectricBorderPushbackPixels=0\n' > "$XDG_CONFIG_HOME/kwinrc"

        # The installed binary carries a file capability this machine may not
        # grant; a copy has none. Its name must still end in kwin_wayland,
        # which KWin's own Qt platform plugin asks for.
        cp /usr/bin/kwin_wayland "$state/bin/kwin_wayland"
        start kwin_wayland kwin.log env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$state/bin/kwin_wayland" \
            --virtual --width 1024 --height 768 --output-count $monitors --xwayland --socket "$socket" --no-lockscreen
        wait_for 300 xwayland_started || fail "KWin and its Xwayland did not start"
        remember "$xwayland" Xwayland  # KWin ends it itself; remembered in case it cannot
        wait_for 100 has_owner org.kde.kglobalaccel || fail "KWin's global shortcuts are not on the bus"

        start_permission_store
        if $window_cast; then
            start "$(basename "$pattern_client")" pattern.log env WAYLAND_DISPLAY="$socket" "$pattern_client"
            wait_for 100 says_ready pattern.log || fail "the pattern client did not show its picture"
            list_windows || fail "KWin did not run the script that lists its windows"
            wait_for 100 has_pattern_uuid || fail "KWin's script did not name the native window"
            set -- --window "$(pattern_uuid)"
        else
            # Every monitor, each named by its place.
            set -- 0x0
            [ $monitors = 1 ] || set -- 0x0 1024x0
        fi
        token=$(cat /proc/sys/kernel/random/uuid)
        /usr/bin/python3 "$here/seed_cast.py" "$token" "$@" > "$state/seed.log" 2>&1 ||
            fail "the permission store did not take the cast's grant"
        echo "$token" > "$state/seeded-token"
        mkdir -m 0700 -p "$XDG_STATE_HOME/deviv"
        echo "$token" > "$XDG_STATE_HOME/deviv/screencast-token"

        # The backend before the frontend, which looks for it when it starts.
        start xdg-desktop-portal-kde portal-kde.log env WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
            /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
        wait_for 200 has_owner org.freedesktop.impl.portal.desktop.kde || fail "KDE's portal backend did not start"
        ln -s /usr/share/xdg-desktop-portal/portals/kde.portal "$state/portals/kde.portal"
        start xdg-desktop-portal portal.log env XDG_DESKTOP_PORTAL_DIR="$state/portals" \
            /usr/libexec/xdg-desktop-portal --replace --verbose
        wait_for 100 has_owner org.freedesktop.portal.Desktop || fail "xdg-desktop-portal did not start"

        start fake_input fake_input.log env WAYLAND_DISPLAY="$socket" "$fake_input" "$state/pointer.sock"
        wait_for 100 says_ready fake_input.log || fail "the fake input client did not start"
        if ! $window_cast; then
            start "$(basename "$pattern_client")" pattern.log env WAYLAND_DISPLAY="$socket" "$pattern_client" --window
            wait_for 100 says_ready pattern.log || fail "the pattern client did not show its picture"
        fi

        common="WAYLAND_DISPLAY=$socket
DISPLAY=$display
XDG_SESSION_TYPE=wayland
XDG_CURRENT_DESKTOP=KDE
XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
HOME=$HOME
XDG_CONFIG_HOME=$XDG_CONFIG_HOME
XDG_DATA_HOME=$XDG_DATA_HOME
XDG_STATE_HOME=$XDG_STATE_HOME
XDG_CACHE_HOME=$XDG_CACHE_HOME"
        printf '%s\nDBUS_SESSION_BUS_ADDRESS=%s\n' "$common" "$DBUS_SESSION_BUS_ADDRESS" > "$state/env"
        printf '%s\nDBUS_SESSION_BUS_ADDRESS=%s\n' "$common" "$(cat "$state/emptybus.address")" > "$state/env-noportal"
        echo "KDE desktop $socket with Xwayland $display, $monitors monitor(s)"
        ;;
    stop)
        stop_session
        ;;
    *)
        usage
        ;;
esac
