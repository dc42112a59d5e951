#!/bin/sh
# A private Wine prefix with a wineserver kept running, for tests that run
# Windows programs under Wine.
#
#   DISPLAY=:N wineprefix.sh start STATE_DIR
#   wineprefix.sh stop STATE_DIR
#
# start makes a new prefix in STATE_DIR/prefix for the X server in DISPLAY,
# lets Wine set it up, then keeps a wineserver running for it, so that each
# program started with WINEPREFIX=STATE_DIR/prefix does not pay Wine's start.
# stop ends that wineserver, and with it whatever still runs in the prefix;
# nothing of any other prefix, ~/.wine included.
set -eu

usage() {
    echo "usage: DISPLAY=:N $0 start STATE_DIR | $0 stop STATE_DIR" >&2
    exit 2
}

[ $# -eq 2 ] || usage
action=$1
state=$2
[ "$action" != start ] || mkdir -p "$state"
# Wine wants an absolute prefix.
[ ! -d "$state" ] || state=$(cd "$state" && pwd)

# Quiet, and never the prompts to download Mono or Gecko, which nobody would
# answer; no menu entries or file associations written into $HOME either.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEDEBUG WINEDLLOVERRIDES

stop_server() {
    [ -d "$state/prefix" ] || return 0
    # Only a server of this prefix is reached: Wine finds it by the prefix's
    # directory. -k ends the processes in the prefix, then the server.
    WINEPREFIX=$state/prefix wineserver -k > /dev/null 2>&1 || true
    WINEPREFIX=$state/prefix wineserver -w > /dev/null 2>&1 || true
}

case $action in
    start)
        [ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set" >&2; usage; }
        stop_server  # leftovers of an interrupted run
        rm -rf "$state/prefix"
        WINEPREFIX=$state/prefix
        export WINEPREFIX
        # Output to files: CTest waits on any pipe left open by a background process.
        if ! wineboot -i < /dev/null > "$state/wineboot.log" 2>&1; then
            echo "wineboot failed; see $state/wineboot.log" >&2
            stop_server
            exit 1
        fi
        # A program that crashes prints its backtrace to its own output and
        # ends, rather than waiting behind a dialog for someone to close it.
        if ! wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
                < /dev/null >> "$state/wineboot.log" 2>&1; then
            echo "could not set up the prefix; see $state/wineboot.log" >&2
            stop_server
            exit 1
        fi
        # Until the server wineboot started has ended with everything it ran.
        wineserver -w > /dev/null 2>&1 || true
        wineserver -p < /dev/null > "$state/wineserver.log" 2>&1
        echo "Wine prefix $WINEPREFIX on $DISPLAY, wineserver kept running"
        ;;
    stop)
        stop_server
        ;;
    *)
        usage
        ;;
esac
