/*
 * Turns the seat's pointer and keyboard events into the four hooks a pick listens for. The seat
 * listener set in the constructor gets the pointer and the keyboard, or gives them back, as the
 * seat's capabilities change. The pointer's enter sets the crosshair cursor and remembers the
 * surface; motion is reported only while that surface is known. Keys are looked up in the keymap
 * the compositor sent, held as an xkb state that the modifier events keep current, and only Space
 * and Escape reach the hooks. A keyboard that leaves or goes away counts as Space released.
 */
#include "platform/win32/wlroots/pick_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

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
    // After a leave, motion is dropped until the next enter names a surface.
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

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        static_cast<PickInput*>(data)->take_keymap(format, fd, size);
    }
    // Keys already down as the overlay takes the keyboard count as pressed
    // now: a virtual keyboard's first key comes that way.
    static void keyboard_enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
        // keys holds evdev codes as 32-bit values and its size is in bytes, hence the division.
        const auto* code = static_cast<const uint32_t*>(keys->data);
        for (std::size_t i = 0; i < keys->size / sizeof(uint32_t); ++i)
            static_cast<PickInput*>(data)->key_code(code[i], WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void keyboard_leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        // Losing the keyboard must not leave a Space hold running. PickSource's space hook ignores
        // a release when Space was not down.
        static_cast<PickInput*>(data)->key(XKB_KEY_space, false);
    }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        static_cast<PickInput*>(data)->key_code(code, state);
    }
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group) {
        auto* self = static_cast<PickInput*>(data);
        // The group is passed as the locked layout, with the depressed and latched layouts as 0.
        if (self->m_keys) xkb_state_update_mask(self->m_keys, depressed, latched, locked, 0, 0, group);
    }
    static void repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
};

PickInput::PickInput(Globals& globals, Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_seat(globals.bind_seat()),
      m_cursor(wl_compositor_create_surface(globals.compositor())),
      m_xkb(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    // Each ARGB8888 pixel takes 4 bytes, so a row is 4 x kCrosshairSize. If the buffer cannot be
    // made, pointer_entered passes a null surface, which hides the pointer.
    m_crosshair =
        ShmBuffer::make(globals.shm(), kCrosshairSize, kCrosshairSize, 4 * kCrosshairSize, WL_SHM_FORMAT_ARGB8888);
    if (m_crosshair) {
        const std::vector<uint32_t> pixels = crosshair_pixels();
        // Copies crosshair_pixels() into the buffer byte for byte, so the vector must hold no more
        // than kCrosshairSize x kCrosshairSize pixels.
        std::memcpy(m_crosshair->pixels(), pixels.data(), pixels.size() * sizeof(uint32_t));
        wl_surface_attach(m_cursor, m_crosshair->buffer(), 0, 0);
        wl_surface_damage(m_cursor, 0, 0, kCrosshairSize, kCrosshairSize);
        wl_surface_commit(m_cursor);
    }
    // The capabilities event that answers this listener is what gets the pointer and the keyboard.
    static const wl_seat_listener kSeat{on_capabilities, Listeners::seat_name};
    wl_seat_add_listener(m_seat, &kSeat, this);
}

PickInput::~PickInput() {
    // The devices are released before the seat they came from, and the xkb state before its
    // context.
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_keyboard) wl_keyboard_release(m_keyboard);
    wl_surface_destroy(m_cursor);
    wl_seat_release(m_seat);
    forget_keymap();
    xkb_context_unref(m_xkb);
}

void PickInput::on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<PickInput*>(data);
    // Field by field: newer libwayland headers add events of later versions.
    static const wl_pointer_listener kPointer = [] {
        // The table is zero-filled first, then each event of the versions bound is set by name.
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
    // Each capability is compared with what is held, so a repeated event with no change does
    // nothing.
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !self->m_pointer) {
        self->m_pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->m_pointer, &kPointer, self);
    } else if (!pointer && self->m_pointer) {
        wl_pointer_release(self->m_pointer);
        self->m_pointer = nullptr;
        // With no pointer, no surface is under it, and motion stops being reported.
        self->m_on = nullptr;
    }
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !self->m_keyboard) {
        self->m_keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->m_keyboard, &kKeyboard, self);
    } else if (!keyboard && self->m_keyboard) {
        wl_keyboard_release(self->m_keyboard);
        self->m_keyboard = nullptr;
        // Releases Space as keyboard_leave does, so a hold does not outlast the keyboard.
        self->key(XKB_KEY_space, false);
    }
}

void PickInput::pointer_entered(wl_pointer* pointer, uint32_t serial, wl_surface* surface, double x, double y) {
    m_on = surface;
    // set_cursor needs the enter's serial. The hot spot, the same on both axes, is the crosshair
    // pixel that sits at the pointer's place.
    wl_pointer_set_cursor(pointer, serial, m_crosshair ? m_cursor : nullptr, kCrosshairHotSpot, kCrosshairHotSpot);
    // The enter's own place is reported at once, so the pick has a point before any motion.
    m_hooks.moved(surface, x, y);
}

void PickInput::pointer_moved(double x, double y) {
    if (m_on) m_hooks.moved(m_on, x, y);
}

void PickInput::button(uint32_t code, uint32_t state) {
    // Only presses count. Releases, and buttons other than left and right, do nothing.
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    if (code == BTN_LEFT) m_hooks.pressed(Button::left);
    if (code == BTN_RIGHT) m_hooks.pressed(Button::right);
}

// Each keyboard comes with its keymap: a virtual one may put Space on any code.
void PickInput::take_keymap(uint32_t format, int32_t fd, uint32_t size) {
    forget_keymap();
    // A keymap in another format leaves no state, so every key is dropped until the next keymap.
    // The fd is closed in every case.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        // strnlen below stops at the first NUL or at size, so the length given to xkb never runs
        // past the mapping.
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_xkb, static_cast<const char*>(text),
                                                            strnlen(static_cast<const char*>(text), size),
                                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap) {
                m_keys = xkb_state_new(keymap);
                // The state keeps its own reference, so the keymap lives as long as m_keys.
                xkb_keymap_unref(keymap);
            }
        }
    }
    close(fd);
}

void PickInput::forget_keymap() {
    if (m_keys) xkb_state_unref(m_keys);
    m_keys = nullptr;
}

// Looks up the symbol in the state's current layout and modifiers. For example, KEY_SPACE (57) is
// asked for as xkb code 65.
void PickInput::key_code(uint32_t code, uint32_t state) {
    // xkb counts key codes from 8, evdev from 0.
    if (m_keys) key(xkb_state_key_get_one_sym(m_keys, code + 8), state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void PickInput::key(uint32_t symbol, bool down) {
    // Space reports both its press and its release, Escape only its press; every other symbol is
    // dropped.
    if (symbol == XKB_KEY_space) m_hooks.space(down);
    if (symbol == XKB_KEY_Escape && down) m_hooks.escape();
}

}  // namespace wlroots
