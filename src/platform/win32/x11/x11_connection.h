// Our own connection to the X server behind the win32 operations.
//
// Implemented over it: GetCursorPos, GetDC/ReleaseDC of the screen (a source for
// GetPixel and StretchBlt), GetDesktopWindow, SetWindowPos into the topmost band
// and GetAsyncKeyState(VK_SPACE). Not: other keys (they read as up), drawing onto
// the screen or a window, moving or restacking windows.
//
// It reads over the desktop's connection (platform/x11desktop), so that the
// screen, the keys and the windows are all on one server, and counts from its
// primary monitor.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "platform/devivref.h"
#include "platform/x11desktop/desktop.h"

namespace x11 {

class Connection {
public:
    // Made on first use; nullptr when no X server can be reached.
    static Connection* get();

    ::Display* display() const { return m_display; }
    ::Window root() const { return m_root; }

    int32_t origin_x() const { return m_desktop.primary_origin().x; }
    int32_t origin_y() const { return m_desktop.primary_origin().y; }
    int32_t root_width() const;
    int32_t root_height() const;
    bool on_root(int32_t root_x, int32_t root_y) const;

    DevivRef to_deviv(unsigned long pixel) const;
    // True colour with 8-bit channels at 0xFF0000, 0xFF00 and 0xFF, as on the
    // usual 24-bit screens: a pixel's bytes are its channels, unscaled.
    bool has_8bit_rgb() const;

    // Reads what the server has sent since the last call: monitor layout
    // changes and Space presses.
    void pump();
    bool space_down() const { return m_space_down; }
    // True once after each press, however short.
    bool take_space_press();

    // Puts a window in the always-on-top band (EWMH _NET_WM_STATE_ABOVE) without
    // mapping, moving or raising it. False when the window is gone.
    bool keep_above(::Window window) { return m_desktop.keep_above(window); }

private:
    explicit Connection(x11desktop::Desktop& desktop);
    void listen_to_keys();
    void handle(XEvent& event);

    x11desktop::Desktop& m_desktop;
    ::Display* m_display;
    ::Window m_root;
    Visual* m_visual;
    int m_xinput_opcode = -1;
    unsigned m_space_keycode = 0;
    bool m_space_down = false;
    bool m_space_pressed = false;
};

}  // namespace x11
