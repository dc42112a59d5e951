// The seat's pointer and keyboard as a pick hears them on its overlays: the
// pointer's place on an overlay, with fractions; its buttons; Space and
// Escape. The pointer shows the crosshair (crosshair.h) over the overlays.
#pragma once

#include <functional>
#include <cstdint>
#include <memory>

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_state;

namespace wlroots {

class Globals;
class ShmBuffer;

class PickInput {
public:
    enum class Button { left, right };
    struct Hooks {
        std::function<void(wl_surface* surface, double x, double y)> moved;  // in the surface's coordinates
        std::function<void(Button)> pressed;
        std::function<void(bool down)> space;
        std::function<void()> escape;
    };

    // One for the connection: a seat takes its listener once.
    PickInput(Globals& globals, Hooks hooks);
    ~PickInput();
    PickInput(const PickInput&) = delete;
    PickInput& operator=(const PickInput&) = delete;

private:
    static void on_capabilities(void* data, wl_seat*, uint32_t capabilities);
    void pointer_entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, double x, double y);
    void pointer_moved(double x, double y);
    void button(uint32_t code, uint32_t state);
    void take_keymap(uint32_t format, int32_t fd, uint32_t size);
    void forget_keymap();
    void key_code(uint32_t code, uint32_t state);
    void key(uint32_t symbol, bool down);

    struct Listeners;
    Hooks m_hooks;
    wl_seat* m_seat;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_surface* m_on = nullptr;  // the overlay under the pointer
    wl_surface* m_cursor;
    std::unique_ptr<ShmBuffer> m_crosshair;
    xkb_context* m_xkb;
    xkb_state* m_keys = nullptr;  // the keyboard's keymap, as it stands
};

}  // namespace wlroots
