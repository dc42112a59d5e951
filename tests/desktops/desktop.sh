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

        start_bus bus || fail "dbus-daemon did not start"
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
        wait_for 200 wm_running "$DISPLAY" || fail "$wm did not start"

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
