#!/usr/bin/python3
"""Another program with a GlobalShortcuts session of its own, for the wayland tests.

  shortcut_client.py TOKEN ID

Creates a session with that session token through the portal frontend, binds
a shortcut named ID in it, prints "ready" and holds the session until it is
ended. Run it with the environment of STATE_DIR/env.
"""

import sys

from gi.repository import GLib

from portal_client import Client


def main():
    if len(sys.argv) != 3:
        print("usage: shortcut_client.py TOKEN ID", file=sys.stderr)
        return 2
    token, shortcut_id = sys.argv[1:]
    client = Client("org.freedesktop.portal.GlobalShortcuts")
    shortcuts = [(shortcut_id, {"description": GLib.Variant("s", "another program's")})]
    session = client.request("CreateSession", "(a{sv})", {
        "session_handle_token": GLib.Variant("s", token),
        "shortcuts": GLib.Variant("a(sa{sv})", shortcuts)})["session_handle"]
    client.request("BindShortcuts", "(oa(sa{sv})sa{sv})", session, shortcuts, "", {})
    print("ready", flush=True)
    client.loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
