/*
 * Builds one overlay for one output: a surface with a viewport, made into a layer surface on that
 * output's overlay layer and anchored to all four edges. The first commit carries no buffer and
 * asks the compositor for a configure. Each configure is acknowledged, and when it names a size
 * the caller's one-pixel clear buffer is attached and stretched through the viewport to that size.
 * The layer surface, the viewport and the surface are destroyed in that order. The clear buffer is
 * not destroyed here.
 */
#include "platform/win32/wlroots/overlay.h"

#include <wayland-client.h>

#include "platform/win32/wlroots/wayland_globals.h"
#include "viewporter-client-protocol.h"
#include "platform/win32/wlroots/layer_shell_protocol.h"

namespace wlroots {

Overlay::Overlay(Globals& globals, Output& output, wl_buffer* clear)
    : m_output(output),
      m_clear(clear),
      m_surface(wl_compositor_create_surface(globals.compositor())),
      m_viewport(wp_viewporter_get_viewport(globals.viewporter(), m_surface)),
      m_layer(zwlr_layer_shell_v1_get_layer_surface(globals.layer_shell(), m_surface, output.handle(),
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "deviv-pick")) {
    static const zwlr_layer_surface_v1_listener kLayer{on_configure, on_closed};
    zwlr_layer_surface_v1_add_listener(m_layer, &kLayer, this);
    // Size 0 on both axes: the compositor gives the whole output, panels included.
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(m_layer, 0, 0);
    // -1 keeps the overlay from being moved aside by other surfaces' exclusive zones, so it covers
    // panels too.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
    // Space and Escape during a pick, whatever window had the keyboard;
    // given back when the overlay goes.
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // This commit has no buffer attached, and layer-shell answers it with the first configure.
    wl_surface_commit(m_surface);
}

Overlay::~Overlay() {
    zwlr_layer_surface_v1_destroy(m_layer);
    wp_viewport_destroy(m_viewport);
    wl_surface_destroy(m_surface);
}

void Overlay::on_configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    auto* self = static_cast<Overlay*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // Every configure is acked first. A configure with a zero size then leaves the surface with no
    // buffer.
    if (width == 0 || height == 0) return;
    wp_viewport_set_destination(self->m_viewport, static_cast<int32_t>(width), static_cast<int32_t>(height));
    wl_surface_attach(self->m_surface, self->m_clear, 0, 0);
    wl_surface_damage(self->m_surface, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    wl_surface_commit(self->m_surface);
}

// Closed with its output, whose going ends the overlay too (Globals::when_output_goes).
void Overlay::on_closed(void*, zwlr_layer_surface_v1*) {}

}  // namespace wlroots
