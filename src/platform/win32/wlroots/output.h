// One output of the compositor as a client sees it: its place and size in the
// layout (xdg-output, logical pixels) and its size in device pixels (its
// current mode).
#pragma once

#include <cstdint>
#include <functional>

struct wl_output;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace wlroots {

struct OutputPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // in the layout
    int32_t device_width = 0, device_height = 0;
};

class Output {
public:
    // Takes the bound wl_output; `changed` runs each time the compositor has
    // told all of a new state.
    Output(uint32_t global, wl_output* output, zxdg_output_manager_v1* manager, std::function<void()> changed);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    uint32_t global() const { return m_global; }
    wl_output* handle() const { return m_output; }
    const OutputPlace& place() const { return m_place; }
    // Told its place and its size, both.
    bool known() const { return m_place.width > 0 && m_place.device_width > 0; }

private:
    static void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void on_done(void* data, wl_output*);
    static void on_position(void* data, zxdg_output_v1*, int32_t x, int32_t y);
    static void on_size(void* data, zxdg_output_v1*, int32_t width, int32_t height);

    uint32_t m_global;
    wl_output* m_output;
    zxdg_output_v1* m_xdg_output;
    std::function<void()> m_changed;
    OutputPlace m_place;
};

}  // namespace wlroots
