#!/usr/bin/python3
"""A GlobalShortcuts portal backend for the wayland tests.

Serves org.freedesktop.impl.portal.GlobalShortcuts to the real portal frontend
(xdg-desktop-portal) as a desktop that grants every binding with the trigger
the program prefers, and keeps it for later sessions of the same app id and
session token, as KDE does.

  shortcuts_portal.py NAME CALLS_LOG

NAME is the bus name to own (the .portal file's DBusName). Each call appends
a line to CALLS_LOG, its fields separated by tabs:

  CreateSession  SESSION  then ID, DESCRIPTION, PREFERRED_TRIGGER of each shortcut in its options
  BindShortcuts  SESSION  then the same of each shortcut it binds
  ListShortcuts  SESSION
  Close          SESSION  (the frontend closed the session: its program went)

SESSION is the session's object path; its last element is the token the
program chose.

The test's requests, on /org/deviv/Test, interface org.deviv.Test.Shortcuts:
  Press(s id, s session) -> u, Release(s id, s session) -> u: Activated or
      Deactivated in that session, if it is open and has the shortcut
      bound; answered with how many sessions that was (1 or 0), once the
      frontend has passed the signal on.
  CloseSessions() -> u: closes every open session as the desktop does
      (Closed); how many there were.
  Forget(): the bindings kept are forgotten, as on a desktop never used.
"""

import sys

from gi.repository import Gio, GLib

from portal_backend import serve

INTERFACES = "/usr/share/dbus-1/interfaces"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
FRONTEND = "org.freedesktop.portal.Desktop"
TEST_PATH = "/org/deviv/Test"
TEST_XML = """
<node>
  <interface name="org.deviv.Test.Shortcuts">
    <method name="Press">
      <arg type="s" name="id" direction="in"/>
      <arg type="s" name="session" direction="in"/>
      <arg type="u" name="sessions" direction="out"/>
    </method>
    <method name="Release">
      <arg type="s" name="id" direction="in"/>
      <arg type="s" name="session" direction="in"/>
      <arg type="u" name="sessions" direction="out"/>
    </method>
    <method name="CloseSessions">
      <arg type="u" name="closed" direction="out"/>
    </method>
    <method name="Forget"/>
  </interface>
</node>
"""
SIGNALS = {"Press": "Activated", "Release": "Deactivated"}


def interface_info(name):
    with open(f"{INTERFACES}/{name}.xml", encoding="utf-8") as xml:
        return Gio.DBusNodeInfo.new_for_xml(xml.read()).lookup_interface(name)


def token_of(session_handle):
    """The program's token: the frontend appends /N to a path already taken."""
    parts = session_handle.split("/")
    return parts[-2] if parts[-1].isdigit() else parts[-1]


def log(*words):
    print("shortcuts_portal:", *words, file=sys.stderr, flush=True)


class Backend:
    def __init__(self, bus, calls_log):
        self.bus = bus
        self.calls_log = calls_log
        self.sessions = {}  # handle -> (app id, registration)
        self.bound = {}  # (app id, token) -> {id: (description, trigger)}, kept across sessions
        self.waiting = []  # (signal, session handle, invocation): answered once passed on
        self.session_info = interface_info("org.freedesktop.impl.portal.Session")
        bus.register_object(PORTAL_PATH, interface_info("org.freedesktop.impl.portal.GlobalShortcuts"),
                            self.on_call, self.on_get_property, None)
        bus.register_object(TEST_PATH, Gio.DBusNodeInfo.new_for_xml(TEST_XML).interfaces[0],
                            self.on_test_call, None, None)
        for signal in SIGNALS.values():
            bus.signal_subscribe(FRONTEND, "org.freedesktop.portal.GlobalShortcuts", signal, PORTAL_PATH, None,
                                 Gio.DBusSignalFlags.NONE, self.on_passed_on)

    def record(self, method, session_handle, shortcuts=()):
        fields = [method, session_handle]
        for shortcut_id, properties in shortcuts:
            fields += [shortcut_id, properties.get("description", ""), properties.get("preferred_trigger", "")]
        with open(self.calls_log, "a", encoding="utf-8") as calls:
            calls.write("\t".join(fields) + "\n")

    def on_get_property(self, _bus, _sender, _path, _interface, name):
        return GLib.Variant("u", 1) if name == "version" else None

    def listed(self, session_handle):
        app_id = self.sessions[session_handle][0]
        kept = self.bound.get((app_id, token_of(session_handle)), {})
        return GLib.Variant("a(sa{sv})", [
            (shortcut_id, {"description": GLib.Variant("s", description),
                           "trigger_description": GLib.Variant("s", trigger)})
            for shortcut_id, (description, trigger) in kept.items()])

    def on_call(self, _bus, _sender, _path, _interface, method, args, invocation):
        try:
            if method == "CreateSession":
                _handle, session_handle, app_id, options = args.unpack()
                self.record(method, session_handle, options.get("shortcuts", []))
                registration = self.bus.register_object(session_handle, self.session_info, self.on_session_call,
                                                        lambda *_: GLib.Variant("u", 1), None)
                self.sessions[session_handle] = (app_id, registration)
                results = {"shortcuts": self.listed(session_handle)}
            elif method == "BindShortcuts":
                _handle, session_handle, shortcuts, _parent, _options = args.unpack()
                self.record(method, session_handle, shortcuts)
                app_id = self.sessions[session_handle][0]
                kept = self.bound.setdefault((app_id, token_of(session_handle)), {})
                for shortcut_id, properties in shortcuts:
                    kept[shortcut_id] = (properties.get("description", ""), properties.get("preferred_trigger", ""))
                results = {"shortcuts": self.listed(session_handle)}
            elif method == "ListShortcuts":
                _handle, session_handle = args.unpack()
                self.record(method, session_handle)
                results = {"shortcuts": self.listed(session_handle)}
            else:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
                return
            invocation.return_value(GLib.Variant("(ua{sv})", (0, results)))
        except Exception as error:  # the frontend must get an answer whatever happens
            log(method, "failed:", repr(error))
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))

    def on_session_call(self, _bus, _sender, path, _interface, method, _args, invocation):
        if method == "Close":
            self.record("Close", path)
            self.end_session(path)
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def end_session(self, session_handle):
        _app_id, registration = self.sessions.pop(session_handle)
        self.bus.unregister_object(registration)

    def bound_in(self, shortcut_id, session_handle):
        if session_handle not in self.sessions:
            return False
        app_id = self.sessions[session_handle][0]
        return shortcut_id in self.bound.get((app_id, token_of(session_handle)), {})

    def on_passed_on(self, _bus, _sender, _path, _interface, signal, parameters):
        passed = (signal, parameters.unpack()[0])
        for waiting in [waiting for waiting in self.waiting if waiting[:2] == passed]:
            self.waiting.remove(waiting)
            waiting[2].return_value(GLib.Variant("(u)", (1,)))

    def on_test_call(self, _bus, _sender, _path, _interface, method, args, invocation):
        if method in SIGNALS:
            shortcut_id, session_handle = args.unpack()
            if not self.bound_in(shortcut_id, session_handle):
                invocation.return_value(GLib.Variant("(u)", (0,)))
                return
            self.waiting.append((SIGNALS[method], session_handle, invocation))
            self.bus.emit_signal(None, PORTAL_PATH, "org.freedesktop.impl.portal.GlobalShortcuts",
                                 SIGNALS[method], GLib.Variant("(osta{sv})", (session_handle, shortcut_id, 0, {})))
        elif method == "CloseSessions":
            handles = list(self.sessions)
            for handle in handles:
                self.end_session(handle)
                self.bus.emit_signal(None, handle, "org.freedesktop.impl.portal.Session", "Closed", None)
            invocation.return_value(GLib.Variant("(u)", (len(handles),)))
        elif method == "Forget":
            self.bound.clear()
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


if __name__ == "__main__":
    sys.exit(serve("shortcuts_portal.py", Backend))
