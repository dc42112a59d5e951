#!/bin/sh
# Installs the built package, starts the installed deviv from the PATH on the
# private X server, sees its window by the caption its desktop entry names,
# ends it, removes the package and checks that none of its files is left.
#
#   install.sh run DEB_DIR X_STATE_DIR WORK_DIR
#   install.sh cleanup WORK_DIR
#
# As root the package goes through apt-get like a user's install; otherwise it
# is unpacked into WORK_DIR/root and that is "installed" and "removed". WORK_DIR
# keeps a mark while the package is installed by us, so that cleanup (run by
# CTest even after a failure or timeout here) can remove it, and so that a
# deviv installed by someone else is never touched.
set -eu

usage() {
    echo "usage: $0 run DEB_DIR X_STATE_DIR WORK_DIR | cleanup WORK_DIR" >&2
    exit 2
}

as_root() { [ "$(id -u)" -eq 0 ]; }

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' deviv 2>/dev/null || true)" = installed ]
}

# Removes what we installed, if anything; safe to run any number of times.
remove_ours() {
    if [ -f "$work/mark" ]; then
        if as_root; then
            DEBIAN_FRONTEND=noninteractive apt-get purge -y -q deviv > "$work/purge.log" 2>&1 || {
                cat "$work/purge.log" >&2
                return 1
            }
        fi
        rm -f "$work/mark"
    fi
    rm -rf "$work/root"
}

# Is PID the deviv we started, and not a recycled pid? (A zombie has no command line.)
is_program() {
    [ -r "/proc/$1/cmdline" ] && tr '\0' '\n' < "/proc/$1/cmdline" | head -n 1 | grep -q -e '^deviv$' -e '/deviv$'
}

# Ends the deviv we started, if it still runs. Its pid is kept in WORK_DIR so
# that cleanup finds it too.
stop_program() {
    [ -f "$work/pid" ] || return 0
    pid=$(cat "$work/pid")
    if is_program "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        tries=0
        while is_program "$pid" && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        if is_program "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    fi
    wait "$pid" 2>/dev/null || true
    rm -f "$work/pid"
}

[ $# -ge 1 ] || usage
action=$1
shift
case $action in
    cleanup)
        [ $# -eq 1 ] || usage
        work=$1
        mkdir -p "$work"
        stop_program
        remove_ours
        exit 0
        ;;
    run)
        [ $# -eq 3 ] || usage
        debdir=$1
        xstate=$2
        work=$3
        ;;
    *)
        usage
        ;;
esac

set -- "$debdir"/deviv_*.deb
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$deb" ] || { echo "FAIL: no package in $debdir" >&2; exit 1; }
display=$(cat "$xstate/display")
mkdir -p "$work"

# Leftovers of an interrupted run of ours go first.
stop_program
remove_ours
if as_root && installed; then
    echo "deviv is installed on this machine, not by this test; leaving it alone" >&2
    exit 77
fi

cleanup() {
    status=$?
    trap - EXIT
    stop_program
    remove_ours || status=1
    exit $status
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# Install, and note every path the package brought.
: > "$work/mark"
if as_root; then
    echo "== apt-get install $deb"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" > "$work/install.log" 2>&1 || {
        cat "$work/install.log" >&2
        echo "FAIL: apt-get install" >&2
        exit 1
    }
    installed || { echo "FAIL: deviv is not installed after apt-get install" >&2; exit 1; }
    dpkg-query -L deviv > "$work/paths"
    prefix=
else
    echo "== not root: dpkg-deb -x $deb $work/root"
    dpkg-deb -x "$deb" "$work/root"
    dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's:/$::' | grep -v '^$' > "$work/paths"
    prefix=$work/root
    PATH=$prefix/usr/bin:$PATH
fi

# The program as a user would start it: by name, from the PATH.
program=$(command -v deviv || true)
[ "$program" = "$prefix/usr/bin/deviv" ] ||
    { echo "FAIL: deviv on the PATH is '$program', not the installed $prefix/usr/bin/deviv" >&2; exit 1; }
caption=$(sed -n 's/^Name=//p' "$prefix/usr/share/applications/deviv.desktop")
[ -n "$caption" ] || { echo "FAIL: the installed desktop entry has no Name" >&2; exit 1; }

echo "== deviv on $display, waiting for the window '$caption'"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" deviv < /dev/null > "$work/deviv.log" 2>&1 &
program_pid=$!
echo "$program_pid" > "$work/pid"

window=
tries=0
while [ -z "$window" ] && [ $tries -lt 150 ]; do
    # Not is_program: until env has exec'd it, the process is not yet called deviv.
    if ! kill -0 "$program_pid" 2>/dev/null || awk '{ exit $3 != "Z" }' "/proc/$program_pid/stat" 2>/dev/null; then
        cat "$work/deviv.log" >&2
        echo "FAIL: deviv ended before showing its window" >&2
        exit 1
    fi
    # Qt's top-level window carries the caption and the pid of its process.
    for candidate in $(xwininfo -display "$display" -root -tree 2>/dev/null |
            awk -v c="\"$caption\"" 'index($0, c) { print $1 }'); do
        owner=$(xprop -display "$display" -id "$candidate" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
        viewable=$(xwininfo -display "$display" -id "$candidate" 2>/dev/null | grep -c 'Map State: IsViewable' || true)
        if [ "$owner" = "$program_pid" ] && [ "$viewable" -eq 1 ]; then
            window=$candidate
        fi
    done
    [ -n "$window" ] || sleep 0.1
    tries=$((tries + 1))
done
if [ -z "$window" ]; then
    cat "$work/deviv.log" >&2
    xwininfo -display "$display" -root -tree >&2 || true
    echo "FAIL: no viewable window '$caption' of pid $program_pid within 15 s" >&2
    exit 1
fi
echo "window $window '$caption' of pid $program_pid is shown"

stop_program

# Remove, then nothing of the package may be left: no file, and no directory
# that only the package used.
echo "== removing"
remove_ours
if as_root; then
    # Purged: dpkg has forgotten it, or knows it only as not installed (no conffiles left).
    state=$(dpkg-query -W -f='${db:Status-Status}' deviv 2>/dev/null || true)
    case $state in
        ''|not-installed) ;;
        *) echo "FAIL: after purging, dpkg has deviv as '$state'" >&2; exit 1 ;;
    esac
fi
left=0
while read -r path; do
    if [ -e "$prefix$path" ] && [ ! -d "$prefix$path" ]; then
        echo "FAIL: $prefix$path is left" >&2
        left=1
    fi
done < "$work/paths"
for dir in /usr/share/doc/deviv; do
    [ ! -e "$prefix$dir" ] || { echo "FAIL: $prefix$dir is left" >&2; left=1; }
done
[ $left -eq 0 ] || exit 1
echo "removed: none of its $(wc -l < "$work/paths") paths is left"
