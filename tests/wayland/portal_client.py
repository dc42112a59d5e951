#!/usr/bin/python3
"""A client of the ScreenCast portal, for checking a session.sh desktop by hand.

  portal_client.py [RESTORE_TOKEN]

Asks org.freedesktop.portal.ScreenCast for every monitor with the cursor as
metadata and persist mode 2, as deviv does, and prints the Start results
(streams, restore_token) and the PipeWire remote it gets. It then holds the
session open until it is ended, so that pw-dump can show the streams.
Run it with the environment of STATE_DIR/env.
"""

import os
import sys

from gi.repository import Gio, GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SCREEN_CAST = "org.freedesktop.portal.ScreenCast"


class Client:
    def __init__(self, interface=SCREEN_CAST):
        self.interface = interface
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.sender = self.bus.get_unique_name()[1:].replace(".", "_")
        self.loop = GLib.MainLoop()
        self.counter = 0

    def request(self, method, signature, *args):
        """Calls a method that answers through a Request object; its results."""
        self.counter += 1
        token = f"devivcheck{self.counter}"
        path = f"/org/freedesktop/portal/desktop/request/{self.sender}/{token}"
        answer = {}

        def on_response(_bus, _sender, _path, _interface, _signal, parameters):
            answer["response"], answer["results"] = parameters.unpack()
            self.loop.quit()

        subscription = self.bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", path,
                                                 None, Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
        options = args[-1]
        options["handle_token"] = GLib.Variant("s", token)
        self.bus.call_sync(PORTAL, PATH, self.interface, method, GLib.Variant(signature, args), None,
                           Gio.DBusCallFlags.NONE, 10000, None)
        timeout = GLib.timeout_add_seconds(10, self.loop.quit)
        self.loop.run()
        if "response" in answer:  # else the timeout ran and is gone
            GLib.source_remove(timeout)
        self.bus.signal_unsubscribe(subscription)
        if answer.get("response") != 0:
            raise SystemExit(f"{method}: response {answer.get('response')}")
        return answer["results"]


def main():
    client = Client()
    properties = client.bus.call_sync(PORTAL, PATH, "org.freedesktop.DBus.Properties", "GetAll",
                                      GLib.Variant("(s)", (SCREEN_CAST,)), None,
                                      Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    print("properties:", properties)
    session = client.request("CreateSession", "(a{sv})",
                             {"session_handle_token": GLib.Variant("s", "devivcheck")})["session_handle"]
    print("session:", session)
    options = {
        "types": GLib.Variant("u", 1),
        "multiple": GLib.Variant("b", True),
        "cursor_mode": GLib.Variant("u", 4),
        "persist_mode": GLib.Variant("u", 2),
    }
    if len(sys.argv) > 1:
        options["restore_token"] = GLib.Variant("s", sys.argv[1])
    client.request("SelectSources", "(oa{sv})", session, options)
    results = client.request("Start", "(osa{sv})", session, "", {})
    print("streams:", results.get("streams"))
    print("restore_token:", results.get("restore_token"))
    print("persist_mode:", results.get("persist_mode"))
    reply, fds = client.bus.call_with_unix_fd_list_sync(
        PORTAL, PATH, SCREEN_CAST, "OpenPipeWireRemote", GLib.Variant("(oa{sv})", (session, {})), None,
        Gio.DBusCallFlags.NONE, 5000, None, None)
    fd = fds.get(reply.unpack()[0])
    print("pipewire remote fd:", fd, os.readlink(f"/proc/self/fd/{fd}"))
    sys.stdout.flush()
    client.bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Session", "Closed", session, None,
                                Gio.DBusSignalFlags.NONE, lambda *_: (print("session closed", flush=True),
                                                                      client.loop.quit()))
    client.loop = GLib.MainLoop()
    client.loop.run()


if __name__ == "__main__":
    main()
