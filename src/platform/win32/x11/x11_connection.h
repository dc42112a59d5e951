// Our own connection to the X server behind the win32 operations: the Space
// key, the topmost band, and what the X11 screen source (root_source.h) hears
// of the pointer and the monitors.
//
// It reads over the desktop's connection (platform/x11desktop), so that the
// screen, the keys and the windows are all on one server, and counts from its
// primary monitor. Events are read when the program's event loop finds the
// connection readable (drain), never in the middle of a read.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

#include "platform/devivref.h"
#include "platform/x11desktop/desktop.h"

namespace x11 {

// A rectangle of the root window, in its own coordinates.
struct RootArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool intersects(const RootArea& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

// What the screen source hears; each may be empty.
struct ScreenEvents {
    std::function<void()> moved;       // the pointer, moved by a device or XTest
    std::function<void()> rearranged;  // the monitors
};

class Connection {
public:
    // Made on first use; nullptr when no X server can be reached.
    static Connection* get();

    ::Display* display() const { return m_display; }
    ::Window root() const { return m_root; }

    int32_t origin_x() const { return m_desktop.primary_origin().x; }
    int32_t origin_y() const { return m_desktop.primary_origin().y; }
    const std::vector<x11desktop::Monitor>& monitors() const { return m_desktop.monitors(); }
    int32_t root_width() const;
    int32_t root_height() const;
    bool on_root(int32_t root_x, int32_t root_y) const;

    DevivRef to_deviv(unsigned long pixel) const;
    // True colour with 8-bit channels at 0xFF0000, 0xFF00 and 0xFF, as on the
    // usual 24-bit screens: a pixel's bytes are its channels, unscaled.
    bool has_8bit_rgb() const;

    // Handles what the server has sent: monitor layouts, keys, motion.
    void drain();
    int fd() const { return ConnectionNumber(m_display); }
    int xinput_opcode() const { return m_xinput_opcode; }

    bool space_down() const { return m_space_down; }
    // True once after each press, however short.
    bool take_space_press();
    // Space went down or up.
    void when_space_changes(std::function<void()> changed) { m_space_changed = std::move(changed); }

    // Asks the server for pointer motion and monitor changes; false when it
    // offers no XInput 2.1, or when a colour map gives the pixels their
    // colours (a store in it changes what the screen shows, and no event
    // says so): nothing can then be told from its events.
    bool follow_screen(ScreenEvents events);

    // Puts a window in the always-on-top band (EWMH _NET_WM_STATE_ABOVE) without
    // mapping, moving or raising it. False when the window is gone.
    bool keep_above(::Window window) { return m_desktop.keep_above(window); }

private:
    explicit Connection(x11desktop::Desktop& desktop);
    void listen_to_keys();
    void select_xinput();
    void handle(XEvent& event);
    void handle_xinput(XGenericEventCookie& cookie);

    x11desktop::Desktop& m_desktop;
    ::Display* m_display;
    ::Window m_root;
    Visual* m_visual;
    int m_xinput_opcode = -1;
    bool m_xinput_motion = false;  // 2.1 or later: raw motion comes during grabs too
    unsigned m_space_keycode = 0;
    bool m_space_down = false;
    bool m_space_pressed = false;
    std::function<void()> m_space_changed;
    ScreenEvents m_screen;
};

}  // namespace x11
