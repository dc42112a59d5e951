/*
 * Connects to the default Wayland display, binds the globals that the registry announces at
 * versions capped to what this client speaks, and keeps an Output for each wl_output global while
 * it lasts. connect needs two roundtrips: the first collects the globals, and the second lets each
 * output report its place and size. Outputs announced before the xdg-output manager are held by
 * name and bound after the first roundtrip, because an Output is made with that manager. drain is
 * the non-blocking read, dispatch and flush step for a loop that polls fd().
 */
#include "platform/win32/wlroots/wayland_globals.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <wayland-client.h>

#include "viewporter-client-protocol.h"
#include "platform/win32/wlroots/layer_shell_protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wlroots {
namespace {

// The versions this client speaks: layer-shell's keyboard interactivity
// modes from 4, screencopy's buffer_done from 3, the seat's release from 5.
constexpr uint32_t kLayerShell = 4, kScreencopy = 3, kSeat = 5, kOutput = 3, kXdgOutput = 3;

// Binds at the lower of the two versions: with screencopy offered at 5 and wanted at 3, it binds
// 3.
template <class T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

std::unique_ptr<Globals> Globals::connect() {
    // A null name connects to the display named by the environment.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    // The constructor is private, hence new.
    std::unique_ptr<Globals> globals(new Globals);
    globals->m_display = display;
    globals->m_registry = wl_display_get_registry(display);
    // data is the Globals object, which the unique_ptr keeps at one address for the listener's
    // lifetime.
    static const wl_registry_listener kRegistry{on_global, on_global_remove};
    wl_registry_add_listener(globals->m_registry, &kRegistry, globals.get());
    // Returning here destroys globals, whose destructor disconnects.
    if (wl_display_roundtrip(display) < 0) return nullptr;
    const Globals& g = *globals;
    // A seat name of 0 counts as no seat seen.
    if (!g.m_compositor || !g.m_shm || !g.m_seat || !g.m_layer_shell || !g.m_screencopy || !g.m_xdg_outputs ||
        !g.m_viewporter)
        return nullptr;
    // Emptying the list first means outputs announced later go straight to add_output, since the
    // manager is now bound.
    for (uint32_t name : std::exchange(globals->m_output_globals, {})) globals->add_output(name, kOutput);
    // Each output's place and size.
    if (wl_display_roundtrip(display) < 0) return nullptr;
    return globals;
}

Globals::~Globals() {
    // Outputs go first, before the manager and display they were made with.
    m_outputs.clear();
    if (m_viewporter) wp_viewporter_destroy(m_viewporter);
    if (m_xdg_outputs) zxdg_output_manager_v1_destroy(m_xdg_outputs);
    if (m_screencopy) zwlr_screencopy_manager_v1_destroy(m_screencopy);
    if (m_layer_shell) zwlr_layer_shell_v1_destroy(m_layer_shell);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    // The display goes last, after every object made on it.
    wl_display_disconnect(m_display);
}

void Globals::on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<Globals*>(data);
    // Globals are matched by the interface's name string.
    const auto is = [interface](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
    if (is(wl_compositor_interface)) {
        // No minimum is checked here, so a lower offered version is bound as offered.
        self->m_compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is(wl_shm_interface)) {
        self->m_shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is(wl_seat_interface) && !self->m_seat && version >= kSeat) {
        self->m_seat = name;
    } else if (is(zwlr_layer_shell_v1_interface) && version >= kLayerShell) {
        self->m_layer_shell =
            bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShell);
    } else if (is(zwlr_screencopy_manager_v1_interface) && version >= kScreencopy) {
        self->m_screencopy = bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface,
                                                              version, kScreencopy);
    } else if (is(zxdg_output_manager_v1_interface) && version >= kXdgOutput) {
        self->m_xdg_outputs =
            bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutput);
    } else if (is(wp_viewporter_interface)) {
        self->m_viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is(wl_output_interface) && version >= kOutput) {
        // add_output needs the xdg-output manager, so earlier outputs wait in m_output_globals.
        if (self->m_xdg_outputs)
            self->add_output(name, kOutput);
        else
            self->m_output_globals.push_back(name);
    }
}

void Globals::on_global_remove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<Globals*>(data);
    // Only outputs are tracked; other globals that go are ignored.
    const auto gone = std::find_if(self->m_outputs.begin(), self->m_outputs.end(),
                                   [name](const std::unique_ptr<Output>& o) { return o->global() == name; });
    if (gone == self->m_outputs.end()) return;
    // Told before the erase, so the callback still sees a live Output.
    if (self->m_output_going) self->m_output_going(**gone);
    self->m_outputs.erase(gone);
}

void Globals::add_output(uint32_t name, uint32_t version) {
    auto* output = static_cast<wl_output*>(wl_registry_bind(m_registry, name, &wl_output_interface, version));
    // The callback captures this, and is held by an Output that this object owns.
    m_outputs.push_back(std::make_unique<Output>(name, output, m_xdg_outputs, [this] { outputs_changed(); }));
}

void Globals::outputs_changed() {
    if (m_outputs_changed) m_outputs_changed();
}

wl_seat* Globals::bind_seat() const {
    // Each call binds a new wl_seat, owned by the caller.
    return static_cast<wl_seat*>(wl_registry_bind(m_registry, m_seat, &wl_seat_interface, kSeat));
}

int Globals::fd() const { return wl_display_get_fd(m_display); }

bool Globals::drain() {
    // prepare_read refuses while events are queued, so those are dispatched first; after it
    // succeeds, read_events or cancel_read must follow.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0) return false;
    pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
    // A timeout of 0 means it never waits.
    if (poll(&readable, 1, 0) > 0) {
        if (wl_display_read_events(m_display) < 0) return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0) return false;
    // A full socket is tried again at the next drain.
    wl_display_flush(m_display);
    // Nonzero once the connection has failed, protocol errors included.
    return wl_display_get_error(m_display) == 0;
}

}  // namespace wlroots
