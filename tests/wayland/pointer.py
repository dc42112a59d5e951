#!/usr/bin/python3
"""Drives mutter's pointer and keyboard for the wayland tests.

Holds an org.gnome.Mutter.RemoteDesktop session with a screen cast of every
monitor linked to it (absolute motion is given relative to a stream). mutter
ends both when their D-Bus connection goes, so this runs for as long as the
tests need it.

  pointer.py [--listen SOCKET]

Reads commands one a line, from standard input or from each client of the
unix socket in turn, and answers each with "ok" or "error WHY":

  move X Y        the pointer to X,Y in the compositor's global coordinates
  pixel N X Y     the pointer into device pixel X,Y of monitor N (in the
                  order of their connectors' names, 0 first): mutter takes a stream's points in its
                  device pixels; a quarter pixel in, so that rounding and
                  truncating both name that pixel
  click [BUTTON]  press and release a button there (left unless given)
  key KEYSYM      press and release a key; keysym as a number or a name below
  layout MONITOR...  lays the monitors out anew (scaled_monitors.py's
                  arguments) and starts a new session over them
  down KEYSYM     press a key and keep it down
  up KEYSYM       let it go
"""

import os
import socket
import sys

from gi.repository import Gio, GLib

import scaled_monitors

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
DISPLAY_CONFIG = "org.gnome.Mutter.DisplayConfig"

KEYSYMS = {"space": 0x20, "Shift_L": 0xFFE1, "Return": 0xFF0D, "Escape": 0xFF1B}
BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}  # evdev codes
LAYOUT_LOGICAL = 1  # GetCurrentState's layout-mode


class Driver:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = None
        self.connect()

    def connect(self):
        """A new remote desktop session over the monitors as they are laid out now."""
        if self.session:
            try:
                self.call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Stop", None)
            except GLib.Error:
                pass  # mutter ended it already, as a new logical layout does
        self.session = self.call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP,
                                 "CreateSession", None)[0]
        session_id = self.bus.call_sync(
            REMOTE_DESKTOP, self.session, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", (REMOTE_DESKTOP + ".Session", "SessionId")), None,
            Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        cast = self.call(SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST, "CreateSession",
                         GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)))[0]
        # (x, y, width, height, stream, stream pixels per layout unit) of each logical monitor
        self.monitors = []
        # by connector: (stream, stream pixels per layout unit)
        self.streams = {}
        for connector, x, y, width, height, units in self.logical_monitors():
            stream = self.call(SCREEN_CAST, cast, SCREEN_CAST + ".Session", "RecordMonitor",
                               GLib.Variant("(sa{sv})", (connector, {})))[0]
            self.monitors.append((x, y, width, height, stream, units))
            self.streams[connector] = stream
        self.call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Start", None)
        # The first key of a new session never arrives: spend it on a harmless one.
        self.key("Shift_L")

    def call(self, name, path, interface, method, parameters):
        result = self.bus.call_sync(name, path, interface, method, parameters, None,
                                    Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result else ()

    def logical_monitors(self):
        _serial, physical, logical, props = self.call(DISPLAY_CONFIG, "/org/gnome/Mutter/DisplayConfig",
                                                      DISPLAY_CONFIG, "GetCurrentState", None)
        divide = props.get("layout-mode", LAYOUT_LOGICAL) == LAYOUT_LOGICAL
        sizes = {}
        for (connector, *_), modes, _mode_props in physical:
            for _id, width, height, _rate, _scale, _scales, mode_props in modes:
                if mode_props.get("is-current"):
                    sizes[connector] = (width, height)
        for x, y, scale, _transform, _primary, members, _props in logical:
            width, height = sizes[members[0][0]]
            units = scale if divide else 1
            yield members[0][0], x, y, round(width / units), round(height / units), units

    def remote(self, method, signature, *values):
        self.call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", method,
                  GLib.Variant(signature, values))

    def move(self, x, y):
        for left, top, width, height, stream, units in self.monitors:
            if left <= x < left + width and top <= y < top + height:
                self.remote("NotifyPointerMotionAbsolute", "(sdd)", stream, (x - left) * units, (y - top) * units)
                return
        raise ValueError(f"{x},{y} lies on no monitor")

    def pixel(self, monitor, x, y):
        stream = self.streams[sorted(self.streams)[monitor]]
        self.remote("NotifyPointerMotionAbsolute", "(sdd)", stream, x + 0.25, y + 0.25)

    def button(self, name, down):
        code = BUTTONS[name] if name in BUTTONS else int(name, 0)
        self.remote("NotifyPointerButton", "(ib)", code, down)

    def key_state(self, name, down):
        keysym = KEYSYMS[name] if name in KEYSYMS else int(name, 0)
        self.remote("NotifyKeyboardKeysym", "(ub)", keysym, down)

    def key(self, name):
        self.key_state(name, True)
        self.key_state(name, False)

    def run(self, line):
        words = line.split()
        if not words:
            return "error empty command"
        try:
            if words[0] == "move" and len(words) == 3:
                self.move(int(words[1]), int(words[2]))
            elif words[0] == "layout" and len(words) > 1:
                scaled_monitors.apply(self.bus, words[1:])
                self.connect()
            elif words[0] == "pixel" and len(words) == 4:
                self.pixel(int(words[1]), int(words[2]), int(words[3]))
            elif words[0] == "click" and len(words) <= 2:
                button = words[1] if len(words) == 2 else "left"
                self.button(button, True)
                self.button(button, False)
            elif words[0] == "key" and len(words) == 2:
                self.key(words[1])
            elif words[0] in ("down", "up") and len(words) == 2:
                self.key_state(words[1], words[0] == "down")
            else:
                return "error unknown command: " + line.strip()
        except (ValueError, KeyError, GLib.Error) as error:
            return f"error {error}"
        return "ok"


def serve_stdin(driver):
    for line in sys.stdin:
        print(driver.run(line), flush=True)


def serve_socket(driver, path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
    print("ready", flush=True)
    # One client at a time: the tests share one pointer and keyboard anyway.
    while True:
        connection, _ = server.accept()
        with connection, connection.makefile("r", encoding="utf-8") as reader:
            for line in reader:
                connection.sendall((driver.run(line) + "\n").encode())


def main():
    driver = Driver()
    if len(sys.argv) == 3 and sys.argv[1] == "--listen":
        serve_socket(driver, sys.argv[2])
    elif len(sys.argv) == 1:
        serve_stdin(driver)
    else:
        print("usage: pointer.py [--listen SOCKET]", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
