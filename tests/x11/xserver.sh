#!/bin/sh
# A private X server for the x11 tests.
#
#   xserver.sh start STATE_DIR [SCREEN] [--wm] [--two-monitors] [--without=EXTENSION]...
#   xserver.sh stop  STATE_DIR
#
# SCREEN is Xvfb's WxHxD, 1024x768x24 by default. --without leaves an
# extension out of Xvfb (DAMAGE, RECORD), as some servers do. --two-monitors starts Xorg
# with the dummy video driver instead, with two monitors side by side: DUMMY1
# 1280x720 at the root's origin and DUMMY0 1024x768, the primary, right of it.
#
# start leaves the display name in STATE_DIR/display and the pids it started in
# STATE_DIR/pids; stop ends exactly those processes and nothing else.
set -eu

usage() {
    echo "usage: $0 start|stop STATE_DIR [WxHxD] [--wm] [--two-monitors] [--without=EXTENSION]..." >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
shift 2

screen=1024x768x24
wm=no
server=Xvfb
without=""
for arg in "$@"; do
    case $arg in
        --wm) wm=yes ;;
        --without=*) without="$without -extension ${arg#--without=}" ;;
        --two-monitors) server=Xorg ;;
        *x*x*) screen=$arg ;;
        *) usage ;;
    esac
done

. "$(dirname "$0")/../started_processes.sh"

stop_servers() {
    # The window manager goes first, so that it does not complain about the server going away.
    stop_started
    rm -f "$state/display"
}

arrange_two_monitors() {
    # The mode may be known already; adding it twice is harmless.
    DISPLAY=$display xrandr --newmode 1280x720 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync \
        2>/dev/null || true
    DISPLAY=$display xrandr --addmode DUMMY1 1280x720 &&
        DISPLAY=$display xrandr --output DUMMY1 --mode 1280x720 --pos 0x0 \
            --output DUMMY0 --mode 1024x768 --pos 1280x0 --primary
}

case $action in
    start)
        mkdir -p "$state"
        stop_servers  # leftovers of an interrupted run
        : > "$state/displayfd"
        # The server picks a free display itself and writes its number to fd 3
        # once it accepts clients. Its output goes to a file: CTest waits on any
        # pipe left open by a background process.
        if [ $server = Xvfb ]; then
            # shellcheck disable=SC2086 # one word per option
            Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset $without \
                3> "$state/displayfd" < /dev/null > "$state/xvfb.log" 2>&1 &
            echo "$!:Xvfb" > "$state/pids"
        else
            # The server itself, not the wrapper that wants a console: the dummy
            # driver needs no device, so it runs as any user. As root it must
            # not switch the machine's console to a terminal of its own.
            mkdir -p "$state/xorg.conf.d"
            /usr/lib/xorg/Xorg -displayfd 3 -config "$(dirname "$0")/xorg-dummy.conf" \
                -configdir "$state/xorg.conf.d" -logfile "$state/xorg.log" -nolisten tcp -noreset \
                -sharevts -novtswitch \
                3> "$state/displayfd" < /dev/null > "$state/xorg.out" 2>&1 &
            echo "$!:Xorg" > "$state/pids"
        fi
        if ! wait_for 100 display_announced; then
            echo "$server did not start; see its log in $state" >&2
            stop_servers
            exit 1
        fi
        display=":$(cat "$state/displayfd")"
        if [ $server = Xorg ]; then
            screen="1280x720 + 1024x768 (primary)"
            if ! arrange_two_monitors; then
                echo "xrandr could not arrange the monitors" >&2
                stop_servers
                exit 1
            fi
        fi
        if [ $wm = yes ]; then
            DISPLAY=$display openbox --sm-disable < /dev/null > "$state/openbox.log" 2>&1 &
            echo "$!:openbox" >> "$state/pids"
            if ! wait_for 100 wm_running "$display"; then
                echo "openbox did not start; see $state/openbox.log" >&2
                stop_servers
                exit 1
            fi
        fi
        echo "$display" > "$state/display"
        echo "X server $display ($screen, window manager: $wm)"
        ;;
    stop)
        stop_servers
        ;;
    *)
        usage
        ;;
esac
