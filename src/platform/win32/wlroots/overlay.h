// A transparent surface over the whole of one output, above every window
// (layer-shell's overlay layer), that takes the pointer and the keyboard
// while a pick runs: the pointer's place comes to it with fractions, and the
// application in front keeps its windows as they are.
#pragma once

#include <cstdint>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_surface;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace wlroots {

class Globals;
class Output;

// One step of an overlay's input region, from the whole of it: an area of
// the layout that the pointer passes through to what lies below (our own
// windows), or one taken back.
struct InputStep {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool hole = false;
};

class Overlay {
public:
    // `clear` is one transparent pixel, stretched over the output.
    Overlay(Globals& globals, Output& output, wl_buffer* clear);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    Output& output() const { return m_output; }
    wl_surface* surface() const { return m_surface; }
    void let_through(std::vector<InputStep> steps);

private:
    static void on_configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height);
    static void on_closed(void*, zwlr_layer_surface_v1*);
    void set_input_region();

    Output& m_output;
    wl_compositor* m_compositor;
    wl_buffer* m_clear;
    wl_surface* m_surface;
    wp_viewport* m_viewport;
    zwlr_layer_surface_v1* m_layer;
    std::vector<InputStep> m_steps;
    bool m_configured = false;
};

}  // namespace wlroots
