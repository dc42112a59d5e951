#!/bin/sh
# A private X11 desktop for the desktops tests: Xvfb, a session bus of its own
# and one of the window managers people run on X11, as their desktops start it.
#
#   desktop.sh start STATE_DIR mutter|kwin|xfwm4
#   desktop.sh stop  STATE_DIR
#
#   mutter  GNOME's, compositing (it always is on X11)
#   kwin    Plasma's kwin_x11 with its Breeze decoration
#   xfwm4   XFCE's, its compositor on, its settings served by xfconfd
#
# start leaves in STATE_DIR:
#   display  the X display name
#   env      NAME=value lines: the session bus and the private home a program
#            on this desktop runs with, so that it never starts a bus itself
#   pids     what it started; stop ends exactly those processes
# HOME and the XDG folders lie in STATE_DIR, so nothing of the user's is read.
set -eu

usage() {
    echo "usage: $0 start STATE_DIR mutter|kwin|xfwm4 | stop STATE_DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
wm=${3:-}
[ -n "$state" ] || usage

. "$(dirname "$0")/../started_processes.sh"

stop_desktop() {
    stop_started
    rm -f "$state/display" "$state/env"
}

fail() {
    echo "$1; see the logs in $state" >&2
    stop_desktop
    exit 1
}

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

display_announced() { grep -q '^[0-9][0-9]*$' "$state/displayfd" 2>/dev/null; }

wm_running() {
    # A window manager announces itself on the root once it manages the screen.
    xprop -display "$DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

bus_config() {  # a session bus listening in DIR that activates nothing
    cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

case $action in
    start)
        case $wm in mutter|kwin|xfwm4) ;; *) usage ;; esac
        mkdir -p "$state"
        stop_desktop  # leftovers of an interrupted run
        rm -rf "$state/runtime" "$state/home"
        rm -f "$state"/*.log
        mkdir -p "$state/home"
        mkdir -m 0700 "$state/runtime"

        unset WAYLAND_DISPLAY XAUTHORITY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP SESSION_MANAGER
        export HOME="$state/home"
        export XDG_RUNTIME_DIR="$state/runtime"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
        export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
        mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"

        : > "$state/displayfd"
        start Xvfb xvfb.log Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3> "$state/displayfd"
        wait_for 100 display_announced || fail "Xvfb did not start"
        DISPLAY=":$(cat "$state/displayfd")"
        export DISPLAY

        bus_config "$XDG_RUNTIME_DIR" > "$state/bus.conf"
        dbus-daemon --config-file="$state/bus.conf" --fork --print-address=3 --print-pid=4 \
            3> "$state/bus.address" 4> "$state/bus.pid" < /dev/null > "$state/bus.log" 2>&1 ||
            fail "dbus-daemon did not start"
        remember "$(cat "$state/bus.pid")" dbus-daemon
        DBUS_SESSION_BUS_ADDRESS=$(cat "$state/bus.address")
        export DBUS_SESSION_BUS_ADDRESS

        case $wm in
            mutter)
                start mutter mutter.log mutter --x11 --replace --sm-disable
                ;;
            kwin)
                # Breeze is kwin's default decoration once installed; said here all the same.
                printf '[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n' > "$XDG_CONFIG_HOME/kwinrc"
                start kwin_x11 kwin.log kwin_x11 --replace
                ;;
            xfwm4)
                start xfconfd xfconfd.log /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
                wait_for 100 has_owner org.xfce.Xfconf || fail "xfconfd did not start"
                start xfwm4 xfwm4.log xfwm4 --compositor=on --replace
                ;;
        esac
        wait_for 200 wm_running || fail "$wm did not start"

        {
            echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
            echo "HOME=$HOME"
            echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
            echo "XDG_CONFIG_HOME=$XDG_CONFIG_HOME"
            echo "XDG_DATA_HOME=$XDG_DATA_HOME"
            echo "XDG_STATE_HOME=$XDG_STATE_HOME"
            echo "XDG_CACHE_HOME=$XDG_CACHE_HOME"
        } > "$state/env"
        echo "$DISPLAY" > "$state/display"
        echo "X server $DISPLAY (1600x900x24), window manager $wm, session bus $DBUS_SESSION_BUS_ADDRESS"
        ;;
    stop)
        stop_desktop
        ;;
    *)
        usage
        ;;
esac
