#!/bin/sh
# A private sway desktop for the wlroots tests: headless sway with its
# Xwayland, run as an unprivileged user (sway refuses to run as root) with a
# runtime folder of its own, a session bus, the tests' virtual pointer
# (pointer_client), a keyboard that stays (wtype) and the wayland tier's
# pattern client on every output.
#
#   session.sh start STATE_DIR --pattern-client PATH --pointer-client PATH [--scaled-pair]
#   session.sh stop  STATE_DIR
#
# One 1024x768 output, HEADLESS-1. With --scaled-pair two: HEADLESS-1 of
# 1920x1080 device pixels at scale 2 (960x540 in the layout) at 0,0, and
# HEADLESS-2 of 1024x768 at scale 1 right of it, at 960,0; the pattern
# client then shows each output's own device pixels (test_pattern.h).
#
# start leaves in STATE_DIR what the wayland tier's session.sh leaves, as
# far as this desktop has it (no portal runs on either bus):
#   env, env-noportal  NAME=value lines: the environment of a program on it
#   pointer.sock       the pointer driver, one client at a time
#   pattern.log        the native client's output
#   pids               what it started; stop ends exactly those processes
# HOME and XDG_RUNTIME_DIR lie in STATE_DIR too. sway sees a /tmp of its own
# (below), so a STATE_DIR in /tmp (a build there) is a link to a folder in
# /var/tmp, made at the first start and kept with it.
set -eu

usage() {
    echo "usage: $0 start STATE_DIR --pattern-client PATH --pointer-client PATH [--scaled-pair] | stop STATE_DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
pattern_client=
pointer_client=
scaled_pair=false
while [ $# -gt 0 ]; do
    case $1 in
        --pattern-client) [ $# -ge 2 ] || usage; pattern_client=$2; shift ;;
        --pointer-client) [ $# -ge 2 ] || usage; pointer_client=$2; shift ;;
        --scaled-pair) scaled_pair=true ;;
        *) usage ;;
    esac
    shift
done

# Any user without a login will do; no account is added.
unprivileged=65534

. "$here/../started_processes.sh"
. "$here/../wayland/desktop_services.sh"

stop_session() {
    stop_started
    rm -f "$state/env" "$state/env-noportal"
}

wayland_socket() { find "$state/runtime" -maxdepth 1 -name 'wayland-*' -type s | head -n 1; }
sway_socket() { find "$state/runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n 1; }
has_sway_socket() { [ -n "$(sway_socket)" ]; }
has_wayland_socket() { [ -n "$(wayland_socket)" ]; }
xwayland_failed() { grep -q 'Failed to start Xwayland' "$state/sway.log"; }
display_or_failure() { display_known || xwayland_failed; }
display_known() { grep -q '^:[0-9]' "$state/runtime/display" 2>/dev/null; }
outputs_are() {  # the outputs' layout rectangles, as sway tells them
    [ "$(swaymsg -t get_outputs -r | grep -c '"scale": '"$1")" -ge 1 ] &&
        [ "$(swaymsg -t get_outputs -r | grep -c '"name": "HEADLESS-')" -eq "$2" ]
}
has_keyboard() { swaymsg -t get_inputs -r | grep -q '"type": "keyboard"'; }
root_let_in() { DISPLAY=$(cat "$state/runtime/display") xprop -root >/dev/null 2>&1; }

case $action in
    start)
        [ -x "$pattern_client" ] && [ -x "$pointer_client" ] || usage
        case $state in
            /tmp/*)
                if [ ! -L "$state" ]; then
                    rm -rf "$state"
                    mkdir -p "$(dirname "$state")"
                    outside=$(mktemp -d /var/tmp/deviv-wlroots.XXXXXX)
                    chmod 755 "$outside"  # sway's user finds its files in it
                    ln -s "$outside" "$state"
                fi
                state=$(readlink -f "$state")
                ;;
        esac
        mkdir -p "$state"
        stop_session  # leftovers of an interrupted run
        rm -rf "${state:?}/runtime" "${state:?}/home"
        rm -f "$state"/*.log "$state"/*.address "$state"/*.pid "$state"/*.conf "$state/pointer.sock"
        mkdir -p "$state/home"
        mkdir -m 0700 "$state/runtime"
        chown "$unprivileged:$unprivileged" "$state/runtime"

        unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE SWAYSOCK
        export HOME="$state/home"
        export XDG_RUNTIME_DIR="$state/runtime"
        export XDG_CONFIG_HOME="$HOME/.config"

        start_bus bus || fail "dbus-daemon did not start"
        DBUS_SESSION_BUS_ADDRESS=$(cat "$state/bus.address")
        export DBUS_SESSION_BUS_ADDRESS

        cp "$here/sway.conf" "$state/sway.conf"
        # wlroots gives its Xwayland the first display among :0 to :32 with
        # neither a lock file nor a socket, and cannot take over a stale lock
        # that root left. So sway sees a /tmp of its own: the lock files there
        # are its own, and its clients reach the server by its abstract socket,
        # which no other server's shares.
        # shellcheck disable=SC2016 # expanded by the inner shell
        start sway sway.log unshare --mount --propagation private sh -c \
            'mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix && exec "$@"' sh \
            setpriv --reuid=$unprivileged --regid=$unprivileged --clear-groups \
            env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 HOME="$HOME" \
            XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" sway -c "$state/sway.conf"
        wait_for 200 has_sway_socket || fail "sway did not start"
        wait_for 100 has_wayland_socket || fail "sway has no Wayland socket"
        WAYLAND_DISPLAY=$(basename "$(wayland_socket)")
        SWAYSOCK=$(sway_socket)
        export WAYLAND_DISPLAY SWAYSOCK
        # Its Xwayland lets in its own user alone, and starts when first asked.
        swaymsg -q -- exec "sh -c 'echo \$DISPLAY > \$XDG_RUNTIME_DIR/display && xhost +si:localuser:root'" ||
            fail "sway takes no commands"
        wait_for 100 display_or_failure || fail "sway said no X display"
        ! xwayland_failed || fail "sway's Xwayland did not start"
        display_known || fail "sway said no X display"
        display=$(cat "$state/runtime/display")
        wait_for 200 root_let_in || fail "sway's Xwayland does not let root in"
        # sway ends its Xwayland itself; remembered in case it cannot.
        for xwayland in $(pgrep -u $unprivileged -x Xwayland); do remember "$xwayland" Xwayland; done

        if $scaled_pair; then
            swaymsg -q create_output || fail "sway made no second output"
            swaymsg -q output HEADLESS-1 resolution 1920x1080 position 0 0 scale 2 ||
                fail "sway did not take the scaled output"
            swaymsg -q output HEADLESS-2 resolution 1024x768 position 960 0 scale 1 ||
                fail "sway did not take the second output"
            wait_for 100 outputs_are 2.0 2 || fail "sway does not show the two outputs"
        fi

        start pointer_client pointer.log "$pointer_client" "$state/pointer.sock"
        wait_for 100 says_ready pointer.log || fail "the pointer client did not start"
        # A keyboard on the seat for the whole session, as a real one is: each
        # wtype brings a keyboard of its own and takes it away when done, and
        # a client that binds the keyboard only once the seat has one missed
        # the keys of a wtype that came and went while it did, under load.
        start wtype keyboard.log wtype -s 86400000
        wait_for 100 has_keyboard || fail "the seat has no keyboard"
        if $scaled_pair; then set -- --device-pixels; else set --; fi
        start "$(basename "$pattern_client")" pattern.log "$pattern_client" "$@"
        wait_for 100 says_ready pattern.log || fail "the pattern client did not show its picture"

        common="WAYLAND_DISPLAY=$WAYLAND_DISPLAY
DISPLAY=$display
XDG_SESSION_TYPE=wayland
XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
HOME=$HOME
XDG_CONFIG_HOME=$XDG_CONFIG_HOME
SWAYSOCK=$SWAYSOCK
DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
        echo "$common" > "$state/env"
        echo "$common" > "$state/env-noportal"
        echo "sway $WAYLAND_DISPLAY with Xwayland $display"
        ;;
    stop)
        [ ! -L "$state" ] || state=$(readlink -f "$state")
        stop_session
        ;;
    *)
        usage
        ;;
esac
