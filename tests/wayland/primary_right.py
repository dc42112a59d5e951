#!/usr/bin/python3
"""Makes mutter's rightmost monitor the primary one, the others left of it.

Through org.gnome.Mutter.DisplayConfig, as the desktop's display settings
do: the monitors keep their places and modes, only the primary moves, so the
left monitor lies at negative X measured from the primary. Prints the layout
it leaves, one monitor a line: "CONNECTOR X Y WIDTH HEIGHT [primary]".
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.DisplayConfig"
PATH = "/org/gnome/Mutter/DisplayConfig"
TEMPORARY = 1  # ApplyMonitorsConfig's method: not written to monitors.xml


def current_state(bus):
    return bus.call_sync(NAME, PATH, NAME, "GetCurrentState", None, None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    serial, physical, logical, _props = current_state(bus)
    modes = {}
    for (connector, *_), connector_modes, _ in physical:
        for mode_id, width, height, _rate, _scale, _scales, mode_props in connector_modes:
            if mode_props.get("is-current"):
                modes[connector] = (mode_id, width, height)
    if len(logical) < 2:
        print("primary_right.py: fewer than two monitors", file=sys.stderr)
        return 1
    rightmost = max(monitor[0] for monitor in logical)
    config = []
    for x, y, scale, transform, _primary, members, _ in logical:
        config.append((x, y, scale, transform, x == rightmost,
                       [(member[0], modes[member[0]][0], {}) for member in members]))
    bus.call_sync(NAME, PATH, NAME, "ApplyMonitorsConfig",
                  GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, config, {})),
                  None, Gio.DBusCallFlags.NONE, 5000, None)

    _serial, _physical, logical, _props = current_state(bus)
    for x, y, _scale, _transform, primary, members, _ in sorted(logical):
        _mode, width, height = modes[members[0][0]]
        print(members[0][0], x, y, width, height, "primary" if primary else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
