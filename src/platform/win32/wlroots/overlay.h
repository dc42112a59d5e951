// A transparent surface over the whole of one output, above every window
// (layer-shell's overlay layer), that takes the pointer and the keyboard
// while a pick runs: the pointer's place comes to it with fractions, and the
// application in front keeps its windows as they are.
#pragma once

#include <cstdint>

struct wl_buffer;
struct wl_surface;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace wlroots {

class Globals;
class Output;

class Overlay {
public:
    // `clear` is one transparent pixel, stretched over the output.
    Overlay(Globals& globals, Output& output, wl_buffer* clear);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    Output& output() const { return m_output; }
    wl_surface* surface() const { return m_surface; }

private:
    static void on_configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height);
    static void on_closed(void*, zwlr_layer_surface_v1*);

    Output& m_output;
    wl_buffer* m_clear;
    wl_surface* m_surface;
    wp_viewport* m_viewport;
    zwlr_layer_surface_v1* m_layer;
};

}  // namespace wlroots
