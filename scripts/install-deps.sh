#!/usr/bin/env bash
# Installs what building, running and testing deviv need on Debian 12.
set -euo pipefail

packages=(
  # the program's build: its runtime's development packages and no more
  cmake g++ make pkg-config qt6-base-dev libx11-dev libxi-dev libxrandr-dev libxdamage-dev libxcb-record0-dev
  libpipewire-0.3-dev
  # ... and the tests' (cmake -DBUILD_TESTING=OFF leaves them out)
  libgtest-dev libxtst-dev libxres-dev
  # the free faces that stand in for the designed ones: the free Small Fonts,
  # and the outline faces for a scaled screen
  fonts-wine fonts-liberation fonts-dejavu-core fonts-dejavu-extra
  # tests: an X server of their own, a window manager, another clipboard client
  xvfb xauth openbox xclip x11-utils x11-xserver-utils imagemagick
  # ... and a real Xorg with a dummy video card, for two monitors
  xserver-xorg-core xserver-xorg-video-dummy
  # desktops tests: the X11 window managers of KDE (with its Breeze frames) and
  # XFCE (with its settings daemon); GNOME's mutter comes below; a session bus
  kwin-x11 kwin-style-breeze xfwm4 xfconf dbus-daemon
  # wayland tests: a headless compositor with its Xwayland, PipeWire, the portal
  # frontend (and its interface files, which the test backend serves), a bus,
  # GLib's D-Bus for the Python helpers, a Wayland clipboard client
  mutter xwayland pipewire pipewire-bin wireplumber xdg-desktop-portal xdg-desktop-portal-dev
  dbus-daemon libglib2.0-bin python3-gi gir1.2-glib-2.0 wl-clipboard
  # ... and to build their native client; the Wayland benchmark's redrawing window
  libwayland-dev libwayland-bin wayland-protocols weston
  # kde tests: KWin headless with its Xwayland, KDE's own portal backend and
  # the Qt Wayland platform it needs (not pulled in), KWin's fake input
  # protocol for the tests' pointer and keys
  kwin-wayland xdg-desktop-portal-kde qtwayland5 plasma-wayland-protocols
  # wlroots: the protocol files (Debian 12 ships wlroots' only in this
  # package of Rust sources), keymaps, and for its tests a headless sway with its
  # Xwayland, keys typed by wtype, screenshots by grim
  librust-wayland-protocols-dev libxkbcommon-dev sway wtype grim
  # packaging: icons rendered from the SVG, the Debian package and its checks
  librsvg2-bin dpkg-dev lintian desktop-file-utils appstream file
  # lint: clang-tidy and run-clang-tidy (the sanitizers' runtimes come with g++)
  clang-tidy
  # the Windows build: the cross compiler, GoogleTest's sources to build for it,
  # ImageMagick for the icons (above), and wine to run it on the X servers
  g++-mingw-w64-x86-64 googletest wine wine64
  # ... with what wine's X11 driver needs here: its own Tahoma, MS Sans Serif
  # and Small Fonts (fonts-wine, above), XRender for text, XFixes for the
  # clipboard, the monitors
  libxrender1 libxfixes3 libxrandr2 libxinerama1 libxi6 libxcursor1
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
