#!/usr/bin/python3
"""A ScreenCast portal backend for the wayland tests.

Serves org.freedesktop.impl.portal.ScreenCast to the real portal frontend
(xdg-desktop-portal) and grants every request at once, as a user who always
clicks "Share" would: Start records the monitors through mutter's own
org.gnome.Mutter.ScreenCast and answers with their PipeWire nodes, and with
restore data so that the frontend hands out a restore token.

  grant_portal.py NAME GRANTS_LOG

NAME is the bus name to own (the .portal file's DBusName). Every SelectSources
appends one line to GRANTS_LOG: "restored" when the frontend passed restore
data it had stored for a token, "new" otherwise.

The user stopping the sharing: org.deviv.Test.StopCasts on /org/deviv/Test
stops every cast this backend started (mutter's sessions, and with them the
PipeWire streams) and answers how many there were.

The user's answer to the dialog: org.deviv.Test.Answer("grant" | "refuse" |
"cancel" | "hold") decides how later Starts are answered; "hold" leaves them
unanswered, as a dialog nobody has clicked yet, until another answer comes.
"""

import sys

from gi.repository import Gio, GLib

from portal_backend import serve

INTERFACES = "/usr/share/dbus-1/interfaces"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
TEST_PATH = "/org/deviv/Test"
TEST_XML = """
<node>
  <interface name="org.deviv.Test">
    <method name="StopCasts">
      <arg type="u" name="stopped" direction="out"/>
    </method>
    <method name="Answer">
      <arg type="s" name="how" direction="in"/>
    </method>
  </interface>
</node>
"""

MUTTER_SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
MUTTER_DISPLAY_CONFIG = "org.gnome.Mutter.DisplayConfig"

SOURCE_MONITOR = 1
# The portal's answers to a request: the user's yes, cancel, and any other no.
ANSWERS = {"grant": 0, "cancel": 1, "refuse": 2}
# The portal's cursor modes (bits) and mutter's numbers for them.
CURSOR_MODES = {1: 0, 2: 1, 4: 2}
LAYOUT_LOGICAL = 1  # GetCurrentState's layout-mode
RESTORE_VENDOR = "devivtest"
RESTORE_VERSION = 1


def interface_info(path, name):
    with open(path, encoding="utf-8") as xml:
        return Gio.DBusNodeInfo.new_for_xml(xml.read()).lookup_interface(name)


def log(*words):
    print("grant_portal:", *words, file=sys.stderr, flush=True)


class Session:
    """One portal session: what SelectSources chose, and mutter's session once started."""

    def __init__(self, backend, handle):
        self.backend = backend
        self.handle = handle
        self.types = SOURCE_MONITOR
        self.multiple = False
        self.cursor_mode = 1
        self.persist_mode = 0
        self.mutter_session = None
        self.closed_subscription = None
        self.registration = backend.bus.register_object(
            handle, backend.session_info, self.on_call, lambda *_: GLib.Variant("u", 1), None)

    def on_call(self, _bus, _sender, _path, _interface, method, _args, invocation):
        if method == "Close":
            self.close(notify=False)
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def stop_cast(self):
        """Stops mutter's session; its Closed signal then closes this one."""
        if not self.mutter_session:
            return False
        try:
            self.backend.bus.call_sync(MUTTER_SCREEN_CAST, self.mutter_session,
                                       "org.gnome.Mutter.ScreenCast.Session", "Stop",
                                       None, None, Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error as error:
            log("Stop failed:", error.message)
        return True

    def close(self, notify):
        if self.handle not in self.backend.sessions:
            return
        del self.backend.sessions[self.handle]
        if self.closed_subscription is not None:
            self.backend.bus.signal_unsubscribe(self.closed_subscription)
        if notify:
            # mutter ended the cast. The frontend then closes the client's
            # session and tells it so.
            self.backend.bus.emit_signal(None, self.handle, "org.freedesktop.impl.portal.Session",
                                         "Closed", None)
        else:
            self.stop_cast()  # the frontend closed the session
        self.mutter_session = None
        self.backend.bus.unregister_object(self.registration)


class Backend:
    def __init__(self, bus, grants_log):
        self.bus = bus
        self.grants_log = grants_log
        self.sessions = {}
        self.answer = "grant"
        self.held = []  # Starts waiting for an answer
        self.screen_cast_info = interface_info(
            f"{INTERFACES}/org.freedesktop.impl.portal.ScreenCast.xml",
            "org.freedesktop.impl.portal.ScreenCast")
        self.session_info = interface_info(
            f"{INTERFACES}/org.freedesktop.impl.portal.Session.xml",
            "org.freedesktop.impl.portal.Session")
        bus.register_object(PORTAL_PATH, self.screen_cast_info, self.on_call, self.on_get_property, None)
        bus.register_object(TEST_PATH, Gio.DBusNodeInfo.new_for_xml(TEST_XML).interfaces[0],
                            self.on_test_call, None, None)

    # -- properties -------------------------------------------------------

    def on_get_property(self, _bus, _sender, _path, _interface, name):
        values = {
            "AvailableSourceTypes": SOURCE_MONITOR,
            "AvailableCursorModes": sum(CURSOR_MODES),
            "version": 4,
        }
        return GLib.Variant("u", values[name]) if name in values else None

    # -- methods ----------------------------------------------------------

    def on_call(self, _bus, _sender, _path, _interface, method, args, invocation):
        try:
            if method == "CreateSession":
                self.create_session(args, invocation)
            elif method == "SelectSources":
                self.select_sources(args, invocation)
            elif method == "Start":
                self.start(args, invocation)
            else:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
        except Exception as error:  # the frontend must get an answer whatever happens
            log(method, "failed:", repr(error))
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))

    def create_session(self, args, invocation):
        _handle, session_handle, _app_id, _options = args.unpack()
        self.sessions[session_handle] = Session(self, session_handle)
        invocation.return_value(GLib.Variant("(ua{sv})", (0, {"session_id": GLib.Variant("s", session_handle)})))

    def select_sources(self, args, invocation):
        _handle, session_handle, _app_id, options = args.unpack()
        session = self.sessions.get(session_handle)
        if session is None:
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
            return
        session.types = options.get("types", SOURCE_MONITOR)
        session.multiple = options.get("multiple", False)
        session.cursor_mode = options.get("cursor_mode", 1)
        session.persist_mode = options.get("persist_mode", 0)
        restore = options.get("restore_data")
        restored = bool(restore) and restore[0] == RESTORE_VENDOR and restore[1] == RESTORE_VERSION
        with open(self.grants_log, "a", encoding="utf-8") as grants:
            grants.write("restored\n" if restored else "new\n")
        if session.cursor_mode not in CURSOR_MODES or not session.types & SOURCE_MONITOR:
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
            return
        invocation.return_value(GLib.Variant("(ua{sv})", (0, {})))

    def monitors(self):
        """Logical monitors as (connector, x, y, width, height, primary), primary first."""
        state = self.bus.call_sync(MUTTER_DISPLAY_CONFIG, "/org/gnome/Mutter/DisplayConfig",
                                   MUTTER_DISPLAY_CONFIG, "GetCurrentState", None, None,
                                   Gio.DBusCallFlags.NONE, 5000, None).unpack()
        _serial, physical, logical, properties = state
        # GNOME's default layout is in device pixels; the logical one divides by the scale.
        logical_layout = properties.get("layout-mode", LAYOUT_LOGICAL) == LAYOUT_LOGICAL
        sizes = {}
        for (connector, *_), modes, _props in physical:
            for _id, width, height, _rate, _scale, _scales, mode_props in modes:
                if mode_props.get("is-current"):
                    sizes[connector] = (width, height)
        found = []
        for x, y, scale, _transform, primary, members, _props in logical:
            connector = members[0][0]
            width, height = sizes[connector]
            if logical_layout:
                width, height = round(width / scale), round(height / scale)
            found.append((connector, x, y, width, height, primary))
        found.sort(key=lambda monitor: not monitor[5])
        return found

    def start(self, args, invocation):
        _handle, session_handle, _app_id, _parent, _options = args.unpack()
        session = self.sessions.get(session_handle)
        if session is None:
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
            return
        if self.answer == "hold":
            self.held.append((args, invocation))
            return
        if self.answer != "grant":
            invocation.return_value(GLib.Variant("(ua{sv})", (ANSWERS[self.answer], {})))
            return
        monitors = self.monitors()
        if not session.multiple:
            monitors = monitors[:1]
        mutter_session = self.bus.call_sync(
            MUTTER_SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", MUTTER_SCREEN_CAST, "CreateSession",
            GLib.Variant("(a{sv})", ({},)), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        session.mutter_session = mutter_session
        session.closed_subscription = self.bus.signal_subscribe(
            MUTTER_SCREEN_CAST, "org.gnome.Mutter.ScreenCast.Session", "Closed", mutter_session, None,
            Gio.DBusSignalFlags.NONE, lambda *_: session.close(notify=True))

        streams = {}  # stream path -> (node id or None, monitor)
        subscriptions = []

        def answer_when_all_added():
            if any(node is None for node, _ in streams.values()):
                return
            for subscription in subscriptions:
                self.bus.signal_unsubscribe(subscription)
            described = []
            for node, (connector, x, y, width, height, _primary) in streams.values():
                described.append((node, {
                    "position": GLib.Variant("(ii)", (x, y)),
                    "size": GLib.Variant("(ii)", (width, height)),
                    "source_type": GLib.Variant("u", SOURCE_MONITOR),
                }))
            results = {"streams": GLib.Variant("a(ua{sv})", described)}
            if session.persist_mode:
                results["persist_mode"] = GLib.Variant("u", session.persist_mode)
                connectors = [monitor[0] for _, monitor in streams.values()]
                results["restore_data"] = GLib.Variant(
                    "(suv)", (RESTORE_VENDOR, RESTORE_VERSION, GLib.Variant("as", connectors)))
            invocation.return_value(GLib.Variant("(ua{sv})", (0, results)))

        def on_stream_added(_bus, _sender, path, _interface, _signal, parameters):
            if path in streams:
                streams[path] = (parameters.unpack()[0], streams[path][1])
                answer_when_all_added()

        for monitor in monitors:
            stream = self.bus.call_sync(
                MUTTER_SCREEN_CAST, mutter_session, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                GLib.Variant("(sa{sv})", (monitor[0], {
                    "cursor-mode": GLib.Variant("u", CURSOR_MODES[session.cursor_mode]),
                    "is-recording": GLib.Variant("b", False),
                })), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            streams[stream] = (None, monitor)
            subscriptions.append(self.bus.signal_subscribe(
                MUTTER_SCREEN_CAST, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream, None,
                Gio.DBusSignalFlags.NONE, on_stream_added))
        self.bus.call_sync(MUTTER_SCREEN_CAST, mutter_session, "org.gnome.Mutter.ScreenCast.Session", "Start",
                           None, None, Gio.DBusCallFlags.NONE, 5000, None)

    def on_test_call(self, _bus, _sender, _path, _interface, method, args, invocation):
        if method == "StopCasts":
            stopped = sum(1 for session in list(self.sessions.values()) if session.stop_cast())
            invocation.return_value(GLib.Variant("(u)", (stopped,)))
        elif method == "Answer" and args.unpack()[0] in list(ANSWERS) + ["hold"]:
            self.answer = args.unpack()[0]
            invocation.return_value(None)
            if self.answer != "hold":
                held, self.held = self.held, []
                for start_args, start_invocation in held:
                    self.on_call(None, None, None, None, "Start", start_args, start_invocation)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


if __name__ == "__main__":
    sys.exit(serve("grant_portal.py", Backend))
