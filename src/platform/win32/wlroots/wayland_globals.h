// deviv's own connection to a wlroots compositor and the globals a pick
// needs: layer-shell for the overlays, screencopy for the pixels, xdg-output
// for the layout, the viewporter to stretch one transparent pixel over an
// output, and the seat's pointer and keyboard. The outputs come and go with
// the compositor's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/wlroots/output.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;

namespace wlroots {

class Globals {
public:
    // Nothing when no Wayland compositor answers, or when it lacks any of them.
    static std::unique_ptr<Globals> connect();
    ~Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    wl_display* display() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    // The seat, bound anew for whoever listens to it: its capabilities come
    // once, at binding.
    wl_seat* bind_seat() const;
    zwlr_layer_shell_v1* layer_shell() const { return m_layer_shell; }
    zwlr_screencopy_manager_v1* screencopy() const { return m_screencopy; }
    wp_viewporter* viewporter() const { return m_viewporter; }

    const std::vector<std::unique_ptr<Output>>& outputs() const { return m_outputs; }
    // An output came or was told anew.
    void when_outputs_change(std::function<void()> changed) { m_outputs_changed = std::move(changed); }
    // An output is about to go.
    void when_output_goes(std::function<void(const Output&)> going) { m_output_going = std::move(going); }

    int fd() const;
    // Reads what the compositor sent without waiting, handles it, and sends
    // what was asked; false once the connection is lost (a protocol error
    // included): nothing more can be done on it.
    bool drain();

private:
    Globals() = default;
    static void on_global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version);
    static void on_global_remove(void* data, wl_registry*, uint32_t name);
    void add_output(uint32_t name, uint32_t version);
    void outputs_changed();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    uint32_t m_seat = 0;  // its global's name
    zwlr_layer_shell_v1* m_layer_shell = nullptr;
    zwlr_screencopy_manager_v1* m_screencopy = nullptr;
    zxdg_output_manager_v1* m_xdg_outputs = nullptr;
    wp_viewporter* m_viewporter = nullptr;
    std::vector<uint32_t> m_output_globals;  // announced before the xdg-output manager
    std::vector<std::unique_ptr<Output>> m_outputs;
    std::function<void()> m_outputs_changed;
    std::function<void(const Output&)> m_output_going;
};

}  // namespace wlroots
