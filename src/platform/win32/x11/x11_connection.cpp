#include "platform/win32/x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace x11 {
namespace {

::Display* g_ours = nullptr;
XErrorHandler g_previous_handler = nullptr;

// Xlib's handler is process-wide. A failed request of ours must not end the
// process: the call that made it reports failure instead. Errors on other
// connections (the toolkit's) go to whoever handled them before us.
int on_error(::Display* display, XErrorEvent* error) {
    if (display == g_ours) return 0;
    return g_previous_handler ? g_previous_handler(display, error) : 0;
}

uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long max = mask >> std::countr_zero(mask);
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

Connection* Connection::get() {
    static Connection* connection = [] () -> Connection* {
        ::Display* display = XOpenDisplay(nullptr);
        return display ? new Connection(display) : nullptr;
    }();
    return connection;
}

Connection::Connection(::Display* display)
    : m_display(display), m_root(DefaultRootWindow(display)), m_visual(DefaultVisual(display, DefaultScreen(display))) {
    g_ours = display;
    g_previous_handler = XSetErrorHandler(on_error);
    int error_base = 0;
    if (XRRQueryExtension(display, &m_randr_event_base, &error_base))
        XRRSelectInput(display, m_root, RRScreenChangeNotifyMask);
    read_monitors();
    listen_to_keys();
}

void Connection::read_monitors() {
    m_origin_x = m_origin_y = 0;
    if (m_randr_event_base < 0) return;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(m_display, m_root, True, &count);
    for (int i = 0; i < count; ++i) {
        if (monitors[i].primary) {
            m_origin_x = monitors[i].x;
            m_origin_y = monitors[i].y;
        }
    }
    if (monitors) XRRFreeMonitors(monitors);
}

// Raw key events on the root window reach every client that asks, without a
// grab, so the focused application still gets its keystroke.
void Connection::listen_to_keys() {
    int event = 0, error = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_xinput_opcode, &event, &error)) {
        m_xinput_opcode = -1;
        return;
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(m_display, &major, &minor) != Success) {
        m_xinput_opcode = -1;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(m_display, m_root, &mask, 1);

    m_space_keycode = XKeysymToKeycode(m_display, XK_space);
    char keys[32];
    XQueryKeymap(m_display, keys);
    m_space_down = m_space_keycode != 0 && (keys[m_space_keycode / 8] & (1 << (m_space_keycode % 8)));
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

void Connection::pump() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
    }
}

void Connection::handle(XEvent& event) {
    if (m_randr_event_base >= 0 && event.type == m_randr_event_base + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&event);  // keeps DisplayWidth/Height current
        read_monitors();
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != m_xinput_opcode) return;
    if (!XGetEventData(m_display, &cookie)) return;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (static_cast<unsigned>(raw->detail) == m_space_keycode) {
        if (cookie.evtype == XI_RawKeyPress) {
            m_space_down = true;
            m_space_pressed = true;
        } else if (cookie.evtype == XI_RawKeyRelease) {
            m_space_down = false;
        }
    }
    XFreeEventData(m_display, &cookie);
}

bool Connection::take_space_press() {
    const bool pressed = m_space_pressed;
    m_space_pressed = false;
    return pressed;
}

bool Connection::keep_above(::Window window) {
    if (!m_wm_state) {
        m_wm_state = XInternAtom(m_display, "_NET_WM_STATE", False);
        m_wm_state_above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return false;

    std::vector<Atom> states;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, m_wm_state, 0, 64, False, XA_ATOM, &type, &format, &count, &left,
                           &data) == Success && data) {
        if (format == 32) states.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        XFree(data);
    }
    // Already on top: asking again would make some window managers restack it.
    if (std::find(states.begin(), states.end(), m_wm_state_above) != states.end()) return true;

    if (attributes.map_state == IsUnmapped) {
        // A withdrawn window sets its state itself; the window manager reads it on
        // mapping. A message now would map nothing and be forgotten.
        states.push_back(m_wm_state_above);
        XChangeProperty(m_display, window, m_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    } else {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_wm_state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(m_wm_state_above);
        event.xclient.data.l[3] = 1;  // asked by an application
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(m_display);
    return true;
}

}  // namespace x11
