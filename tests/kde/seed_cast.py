#!/usr/bin/python3
"""Grants a screen cast of monitors, or of a window, ahead, as a user who
ticked "remember" in KDE's share dialog once, which cannot load here.

  seed_cast.py TOKEN MONITOR...
  seed_cast.py TOKEN --window UUID

Puts TOKEN in the permission store's screencast table, allowed for host
programs (app id ""), holding the restore data KDE's portal backend (5.27)
keeps there: ("KDE", 1, bytes), the bytes a Qt data stream of the map
{"outputs": [MONITOR...], "windows": []}, each monitor named by its position
as "XxY" ("0x0", "1024x0"); or {"outputs": [], "windows": [UUID]}, the
window named by KWin's uuid for it, braces included.
The frontend hands that to the backend when a program starts a cast with
the token; the backend then casts that monitor or window without a dialog.
"""

import struct
import sys

from gi.repository import Gio, GLib

# QMetaType ids of Qt 5, as a data stream writes them before a value
QVARIANT_LIST, QSTRING, QSTRING_LIST = 9, 10, 11


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def variant(type_id, payload):
    return struct.pack(">IB", type_id, 0) + payload  # not null


def restore_data(monitors, window_uuids):
    names = b"".join(variant(QSTRING, qstring(name)) for name in monitors)
    outputs = variant(QVARIANT_LIST, struct.pack(">I", len(monitors)) + names)
    uuids = b"".join(qstring(uuid) for uuid in window_uuids)
    windows = variant(QSTRING_LIST, struct.pack(">I", len(window_uuids)) + uuids)
    # A Qt 5 map is written from its last key to its first.
    return struct.pack(">I", 2) + qstring("windows") + windows + qstring("outputs") + outputs


def main():
    window = len(sys.argv) == 4 and sys.argv[2] == "--window"
    if len(sys.argv) < 3 or (sys.argv[2] == "--window" and not window):
        print("usage: seed_cast.py TOKEN MONITOR... | seed_cast.py TOKEN --window UUID", file=sys.stderr)
        return 2
    token = sys.argv[1]
    monitors, window_uuids = ([], [sys.argv[3]]) if window else (sys.argv[2:], [])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def store(method, signature, *values):
        bus.call_sync("org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
                      "org.freedesktop.impl.portal.PermissionStore", method, GLib.Variant(signature, values), None,
                      Gio.DBusCallFlags.NONE, 5000, None)

    store("SetPermission", "(sbssas)", "screencast", True, token, "", ["yes"])
    data = GLib.Variant("(suv)", ("KDE", 1, GLib.Variant("ay", restore_data(monitors, window_uuids))))
    store("SetValue", "(sbsv)", "screencast", True, token, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
