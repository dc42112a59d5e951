#!/usr/bin/python3
"""Lays mutter's monitors out at the given scales and places.

Through org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig, as the desktop's
display settings do; each monitor keeps its current mode, and takes the scale
mutter supports that is nearest the one asked for (1.5 may be 1.5 or near it).

  scaled_monitors.py CONNECTOR:SCALE:X:Y[:primary] ...

X and Y are in the compositor's layout units. Prints the layout it leaves, one
monitor a line: "CONNECTOR X Y WIDTH HEIGHT SCALE [primary]", WIDTH and
HEIGHT the mode's, in device pixels.
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.DisplayConfig"
PATH = "/org/gnome/Mutter/DisplayConfig"
TEMPORARY = 1  # not written to monitors.xml


def current_state(bus):
    return bus.call_sync(NAME, PATH, NAME, "GetCurrentState", None, None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def apply(bus, arguments):
    """Lays the monitors out as the arguments say; what it left, one monitor a line."""
    serial, physical, _logical, _props = current_state(bus)
    modes = {}  # connector -> (mode id, width, height, supported scales)
    for (connector, *_), connector_modes, _ in physical:
        for mode_id, width, height, _rate, _scale, scales, mode_props in connector_modes:
            if mode_props.get("is-current"):
                modes[connector] = (mode_id, width, height, scales)
    config = []
    for argument in arguments:
        connector, scale, x, y, *rest = argument.split(":")
        if connector not in modes:
            raise ValueError(f"no monitor {connector}")
        mode_id, _width, _height, scales = modes[connector]
        nearest = min(scales, key=lambda offered: abs(offered - float(scale)))
        config.append((int(x), int(y), nearest, 0, rest == ["primary"], [(connector, mode_id, {})]))
    bus.call_sync(NAME, PATH, NAME, "ApplyMonitorsConfig",
                  GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, config, {})),
                  None, Gio.DBusCallFlags.NONE, 5000, None)

    _serial, _physical, logical, _props = current_state(bus)
    lines = []
    for x, y, scale, _transform, primary, members, _ in sorted(logical):
        _mode, width, height, _scales = modes[members[0][0]]
        lines.append(f"{members[0][0]} {x} {y} {width} {height} {scale} {'primary' if primary else ''}")
    return lines


def main():
    try:
        print("\n".join(apply(Gio.bus_get_sync(Gio.BusType.SESSION, None), sys.argv[1:])))
    except ValueError as error:
        print("scaled_monitors.py:", error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
