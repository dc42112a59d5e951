#include "platform/win32/wlroots/pick_input.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstring>

#include <wayland-client.h>

#include "platform/win32/wlroots/crosshair.h"
#include "platform/win32/wlroots/shm_buffer.h"
#include "platform/win32/wlroots/wayland_globals.h"

namespace wlroots {

// Every event of the versions bound must have a handler; most are not ours.
struct PickInput::Listeners {
    static void seat_name(void*, wl_seat*, const char*) {}

    static void enter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y) {
        static_cast<PickInput*>(data)->pointer_entered(pointer, serial, surface, wl_fixed_to_double(x),
                                                        wl_fixed_to_double(y));
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<PickInput*>(data)->m_on = nullptr; }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<PickInput*>(data)->pointer_moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        static_cast<PickInput*>(data)->button(code, state);
    }
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axis_source(void*, wl_pointer*, uint32_t) {}
    static void axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}

    // Space and Escape by their scan codes: in the same place on every layout.
    static void keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
    static void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void keyboard_leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        static_cast<PickInput*>(data)->key(KEY_SPACE, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        static_cast<PickInput*>(data)->key(code, state);
    }
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
};

PickInput::PickInput(Globals& globals, Hooks hooks)
    : m_hooks(std::move(hooks)), m_cursor(wl_compositor_create_surface(globals.compositor())) {
    m_crosshair = ShmBuffer::make(globals.shm(), kCrosshairSize, kCrosshairSize, 4 * kCrosshairSize,
                                  WL_SHM_FORMAT_ARGB8888);
    if (m_crosshair) {
        const std::vector<uint32_t> pixels = crosshair_pixels();
        std::memcpy(m_crosshair->pixels(), pixels.data(), pixels.size() * sizeof(uint32_t));
        wl_surface_attach(m_cursor, m_crosshair->buffer(), 0, 0);
        wl_surface_damage(m_cursor, 0, 0, kCrosshairSize, kCrosshairSize);
        wl_surface_commit(m_cursor);
    }
    static const wl_seat_listener kSeat{on_capabilities, Listeners::seat_name};
    wl_seat_add_listener(globals.seat(), &kSeat, this);
}

PickInput::~PickInput() {
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_keyboard) wl_keyboard_release(m_keyboard);
    wl_surface_destroy(m_cursor);
}

void PickInput::on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<PickInput*>(data);
    // Field by field: newer libwayland headers add events of later versions.
    static const wl_pointer_listener kPointer = [] {
        wl_pointer_listener l{};
        l.enter = Listeners::enter;
        l.leave = Listeners::leave;
        l.motion = Listeners::motion;
        l.button = Listeners::button;
        l.axis = Listeners::axis;
        l.frame = Listeners::frame;
        l.axis_source = Listeners::axis_source;
        l.axis_stop = Listeners::axis_stop;
        l.axis_discrete = Listeners::axis_discrete;
        return l;
    }();
    static const wl_keyboard_listener kKeyboard{Listeners::keymap, Listeners::keyboard_enter, Listeners::keyboard_leave,
                                                Listeners::key,    Listeners::modifiers,      Listeners::repeat_info};
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !self->m_pointer) {
        self->m_pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->m_pointer, &kPointer, self);
    } else if (!pointer && self->m_pointer) {
        wl_pointer_release(self->m_pointer);
        self->m_pointer = nullptr;
        self->m_on = nullptr;
    }
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !self->m_keyboard) {
        self->m_keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->m_keyboard, &kKeyboard, self);
    } else if (!keyboard && self->m_keyboard) {
        wl_keyboard_release(self->m_keyboard);
        self->m_keyboard = nullptr;
    }
}

void PickInput::pointer_entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, double x, double y) {
    m_on = surface;
    wl_pointer_set_cursor(pointer, serial, m_crosshair ? m_cursor : nullptr, kCrosshairHotSpot, kCrosshairHotSpot);
    m_hooks.moved(surface, x, y);
}

void PickInput::pointer_moved(double x, double y) {
    if (m_on) m_hooks.moved(m_on, x, y);
}

void PickInput::button(uint32_t code, uint32_t state) {
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    if (code == BTN_LEFT) m_hooks.pressed(Button::left);
    if (code == BTN_RIGHT) m_hooks.pressed(Button::right);
}

void PickInput::key(uint32_t code, uint32_t state) {
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (code == KEY_SPACE) m_hooks.space(down);
    if (code == KEY_ESC && down) m_hooks.escape();
}

}  // namespace wlroots
