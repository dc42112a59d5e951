# Sourced by the wayland and kde tiers' session.sh, after started_processes.sh:
# what both start beside their compositor. Each defines stop_session, which
# fail calls.

fail() {
    echo "$1; see the logs in $state" >&2
    stop_session
    exit 1
}

says_ready() { grep -q '^ready$' "$state/$1" 2>/dev/null; }

wireplumber_running() { pw-dump 2>/dev/null | grep -q '"application.name": "WirePlumber"'; }

# The desktop's session bus, an empty one (a bus without a portal), PipeWire
# and WirePlumber.
start_buses_and_pipewire() {
    start_bus bus || fail "dbus-daemon did not start"
    start_bus emptybus || fail "dbus-daemon did not start"
    DBUS_SESSION_BUS_ADDRESS=$(cat "$state/bus.address")
    export DBUS_SESSION_BUS_ADDRESS

    start pipewire pipewire.log pipewire
    wait_for 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
    start wireplumber wireplumber.log wireplumber
    wait_for 100 wireplumber_running || fail "WirePlumber did not start"
}

start_permission_store() {
    start xdg-permission-store permission-store.log /usr/libexec/xdg-permission-store --replace
    wait_for 100 has_owner org.freedesktop.impl.portal.PermissionStore || fail "xdg-permission-store did not start"
}
