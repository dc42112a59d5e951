#include "platform/win32/x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <bit>

#include "platform/x11desktop/error_trap.h"

namespace x11 {
namespace {

uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long max = mask >> std::countr_zero(mask);
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

Connection* Connection::get() {
    static Connection* connection = [] () -> Connection* {
        x11desktop::Desktop* desktop = x11desktop::Desktop::get();
        return desktop ? new Connection(*desktop) : nullptr;
    }();
    return connection;
}

Connection::Connection(x11desktop::Desktop& desktop)
    : m_desktop(desktop), m_display(desktop.display()), m_root(desktop.root()),
      m_visual(DefaultVisual(m_display, DefaultScreen(m_display))) {
    const x11desktop::ErrorTrap trap(m_display);
    listen_to_keys();
}

// Raw key events on the root window reach every client that asks, without a
// grab, so the focused application still gets its keystroke.
void Connection::listen_to_keys() {
    int event = 0, error = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_xinput_opcode, &event, &error)) {
        m_xinput_opcode = -1;
        return;
    }
    // Announcing 2.1 or later is what makes raw motion come during another
    // client's grab as well.
    int major = 2, minor = 2;
    if (XIQueryVersion(m_display, &major, &minor) != Success) {
        m_xinput_opcode = -1;
        return;
    }
    m_xinput_motion = major > 2 || (major == 2 && minor >= 1);
    select_xinput();

    m_space_keycode = XKeysymToKeycode(m_display, XK_space);
    char keys[32];
    XQueryKeymap(m_display, keys);
    m_space_down = m_space_keycode != 0 && (keys[m_space_keycode / 8] & (1 << (m_space_keycode % 8)));
}

void Connection::select_xinput() {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    if (m_screen.moved) {
        // Raw motion misses warps, which the root source hears of apart.
        // Motion on the root too: Xwayland passes the compositor's moves
        // over its windows on without raw motion (seen without a cast).
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_Motion);
    }
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(m_display, m_root, &mask, 1);
}

bool Connection::follow_screen(ScreenEvents events) {
    if (m_xinput_opcode < 0 || !m_xinput_motion || m_visual->c_class != TrueColor) return false;
    const x11desktop::ErrorTrap trap(m_display);
    m_screen = std::move(events);
    select_xinput();
    return true;
}

int32_t Connection::root_width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int32_t Connection::root_height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

bool Connection::on_root(int32_t root_x, int32_t root_y) const {
    return root_x >= 0 && root_y >= 0 && root_x < root_width() && root_y < root_height();
}

DevivRef Connection::to_deviv(unsigned long pixel) const {
    if (m_visual->c_class == TrueColor || m_visual->c_class == DirectColor)
        return rgb(channel(pixel, m_visual->red_mask), channel(pixel, m_visual->green_mask),
                   channel(pixel, m_visual->blue_mask));
    // A palette visual: ask the colour map.
    const x11desktop::ErrorTrap trap(m_display);
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(m_display, DefaultColormap(m_display, DefaultScreen(m_display)), &colour);
    return rgb(static_cast<uint8_t>(colour.red >> 8), static_cast<uint8_t>(colour.green >> 8),
               static_cast<uint8_t>(colour.blue >> 8));
}

bool Connection::has_8bit_rgb() const {
    return (m_visual->c_class == TrueColor || m_visual->c_class == DirectColor) && m_visual->red_mask == 0xFF0000 &&
           m_visual->green_mask == 0xFF00 && m_visual->blue_mask == 0xFF;
}

// One read of the socket: what comes after it wakes the loop or waits for the
// next drain, and a drain is asked for many times a second.
void Connection::drain() {
    for (int queued = XPending(m_display); queued > 0; queued = XEventsQueued(m_display, QueuedAlready)) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
    }
}

void Connection::handle(XEvent& event) {
    if (m_desktop.take_mapping(event)) return;
    if (m_desktop.take_event(event)) {
        if (m_screen.rearranged) m_screen.rearranged();
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != m_xinput_opcode) return;
    if (!XGetEventData(m_display, &cookie)) return;
    handle_xinput(cookie);
    XFreeEventData(m_display, &cookie);
}

void Connection::handle_xinput(XGenericEventCookie& cookie) {
    if (cookie.evtype == XI_RawMotion || cookie.evtype == XI_Motion) {
        if (m_screen.moved) m_screen.moved();
        return;
    }
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (static_cast<unsigned>(raw->detail) != m_space_keycode) return;
    if (cookie.evtype == XI_RawKeyPress) {
        m_space_down = true;
        m_space_pressed = true;
    } else if (cookie.evtype == XI_RawKeyRelease) {
        m_space_down = false;
    } else {
        return;
    }
    if (m_space_changed) m_space_changed();
}

bool Connection::take_space_press() {
    const bool pressed = m_space_pressed;
    m_space_pressed = false;
    return pressed;
}

}  // namespace x11
