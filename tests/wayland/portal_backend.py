"""What the tier's portal backends share: owning their bus name and serving
until they lose it or are ended (SIGTERM)."""

import sys

from gi.repository import Gio, GLib


def serve(program, make_backend):
    """Runs `program BUS_NAME LOG` with make_backend(bus, log_path); the exit status."""
    if len(sys.argv) != 3:
        print(f"usage: {program} BUS_NAME LOG", file=sys.stderr)
        return 2
    name, log_path = sys.argv[1:]
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    make_backend(bus, log_path)

    def lost(*_):
        print(f"{program}: lost the name {name}", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, None, lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)  # SIGTERM: end quietly
    loop.run()
    return 0
