#!/usr/bin/env bash
# Makes docs/screenshot.png again: the picker and the magnifier, over a
# desktop with something to pick, on a private X server with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

state=$(mktemp -d)
deviv=""
cleanup() {
    if [ -n "$deviv" ]; then
        kill "$deviv" 2>/dev/null || true
        wait "$deviv" 2>/dev/null || true
    fi
    tests/x11/xserver.sh stop "$state"
    rm -rf "$state"
}
trap cleanup EXIT
tests/x11/xserver.sh start "$state" 800x480x24 --wm
# The private X server's screen, also when started from a Wayland session.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export DISPLAY
DISPLAY=$(cat "$state/display")

# The desktop: a gradient with large letters, whose edges show the grid.
convert -size 800x480 gradient:'#1d3557-#a8dadc' \
    -font DejaVu-Sans-Bold -pointsize 150 -fill '#e63946' -annotate +30+200 'Aa' \
    -fill '#f1faee' -draw 'rectangle 560,40 760,90' -fill '#ffb703' -draw 'circle 660,330 660,400' \
    "$state/desktop.png"
# display ends with status 1 even when it has set the root's background; ask
# the screen instead.
display -window root "$state/desktop.png" || true
if import -window root -crop 1x1+0+0 txt:- | grep -q '#000000'; then
    echo "could not paint the desktop" >&2
    exit 1
fi

build/deviv > "$state/deviv.log" 2>&1 &
deviv=$!
read -r x y < <(build/bench/pointer window "RAVA ZAZID UvUZIR I1.5")
build/bench/pointer click $((x + 60)) $((y + 128))  # the magnifier strip
build/bench/pointer window "Screen Zoom" > /dev/null
build/bench/pointer move 126 150  # on the edge of the A
sleep 1

mkdir -p docs
import -window root docs/screenshot.png
echo "docs/screenshot.png"
