/*
 * Keeps one output's layout place and device size current from two event streams. wl_output's mode
 * events set the device size, and xdg-output's position and size events set the layout place.
 * wl_output's done event then runs the change hook once a full state has been told. Both listeners
 * are static tables that carry this object as their data, so the object must stay at one address
 * while its proxies live. The destructor destroys the xdg-output first and then gives back the
 * wl_output.
 */
#include "platform/win32/wlroots/output.h"

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace wlroots {
namespace {

// Each slot of a listener table needs a function, so the events not used here get empty handlers
// of the matching signature.
void ignore_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                     int32_t) {}
void ignore_scale(void*, wl_output*, int32_t) {}
void ignore_text(void*, wl_output*, const char*) {}
void ignore_xdg_done(void*, zxdg_output_v1*) {}
void ignore_text_of(void*, zxdg_output_v1*, const char*) {}

}  // namespace

Output::Output(uint32_t global, wl_output* output, zxdg_output_manager_v1* manager, std::function<void()> changed)
    : m_global(global),
      m_output(output),
      m_xdg_output(zxdg_output_manager_v1_get_xdg_output(manager, output)),
      m_changed(std::move(changed)) {
    static const wl_output_listener kOutput{ignore_geometry, on_mode, on_done, ignore_scale, ignore_text, ignore_text};
    static const zxdg_output_v1_listener kXdgOutput{on_position, on_size, ignore_xdg_done, ignore_text_of,
                                                    ignore_text_of};
    wl_output_add_listener(m_output, &kOutput, this);
    zxdg_output_v1_add_listener(m_xdg_output, &kXdgOutput, this);
}

Output::~Output() {
    zxdg_output_v1_destroy(m_xdg_output);
    // From this version, release lets the compositor drop its side too; before it, only the
    // client's proxy can be destroyed.
    if (wl_output_get_version(m_output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(m_output);
    else
        wl_output_destroy(m_output);
}

void Output::on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list several modes, and only the current one sets the device size; the others
    // leave it as it was.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* self = static_cast<Output*>(data);
    self->m_place.device_width = width;
    self->m_place.device_height = height;
}

// xdg-output's own done is deprecated from version 3: wl_output's ends both.
void Output::on_done(void* data, wl_output*) {
    auto* self = static_cast<Output*>(data);
    if (self->m_changed) self->m_changed();
}

void Output::on_position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* self = static_cast<Output*>(data);
    self->m_place.x = x;
    self->m_place.y = y;
}

void Output::on_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* self = static_cast<Output*>(data);
    self->m_place.width = width;
    self->m_place.height = height;
}

}  // namespace wlroots
