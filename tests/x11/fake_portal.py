#!/usr/bin/python3
"""A ScreenCast portal of the tests' own, for answers the real frontend gives
rarely or never: each Response sent before the method's reply (as D-Bus
allows), a session handle typed as an object path, streams of another type.

  fake_portal.py CALLS_LOG [--response-first] [--session-handle s|o] [--streams SIGNATURE]

Owns org.freedesktop.portal.Desktop on the session bus and grants every step
at once. Each method called appends its name to CALLS_LOG. It stops at
OpenPipeWireRemote, which it answers with an error: there is no PipeWire
behind it. Prints "ready" once it owns the name.
"""

import argparse
import sys

from gi.repository import Gio, GLib

INTERFACE_FILE = "/usr/share/dbus-1/interfaces/org.freedesktop.portal.ScreenCast.xml"
SCREEN_CAST = "org.freedesktop.portal.ScreenCast"
PATH = "/org/freedesktop/portal/desktop"

# Streams of each type a test may ask for: one monitor, node 7.
STREAMS = {
    "a(ua{sv})": [(7, {"position": GLib.Variant("(ii)", (0, 0)), "size": GLib.Variant("(ii)", (1024, 768))})],
    "au": [7],
    "a(uu)": [(7, 0)],
}


def caller_path(kind, sender, token):
    """Where the real frontend puts a request or session of this caller."""
    return f"{PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"


class Portal:
    def __init__(self, bus, options):
        self.bus = bus
        self.options = options
        with open(INTERFACE_FILE, encoding="utf-8") as xml:
            info = Gio.DBusNodeInfo.new_for_xml(xml.read()).lookup_interface(SCREEN_CAST)
        bus.register_object(PATH, info, self.on_call, self.on_get_property, None)

    def on_get_property(self, _bus, _sender, _path, _interface, name):
        values = {"AvailableSourceTypes": 1, "AvailableCursorModes": 7, "version": 4}
        return GLib.Variant("u", values[name]) if name in values else None

    def on_call(self, _bus, sender, _path, _interface, method, args, invocation):
        with open(self.options.calls_log, "a", encoding="utf-8") as calls:
            calls.write(method + "\n")
        if method == "OpenPipeWireRemote":
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", "no PipeWire here")
            return
        options = args.unpack()[-1]
        results = {}
        if method == "CreateSession":
            session = caller_path("session", sender, options["session_handle_token"])
            results["session_handle"] = GLib.Variant(self.options.session_handle, session)
        elif method == "Start":
            results["streams"] = GLib.Variant(self.options.streams, STREAMS[self.options.streams])
        request = caller_path("request", sender, options["handle_token"])

        def respond():
            self.bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                                 GLib.Variant("(ua{sv})", (0, results)))

        # One connection keeps the order messages are sent in.
        if self.options.response_first:
            respond()
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if not self.options.response_first:
            respond()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("calls_log")
    parser.add_argument("--response-first", action="store_true")
    parser.add_argument("--session-handle", choices=["s", "o"], default="s")
    parser.add_argument("--streams", choices=list(STREAMS), default="a(ua{sv})")
    options = parser.parse_args()

    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    Portal(bus, options)

    def acquired(*_):
        print("ready", flush=True)

    def lost(*_):
        print("fake_portal: org.freedesktop.portal.Desktop is taken", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   acquired, lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)  # SIGTERM: end quietly
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
