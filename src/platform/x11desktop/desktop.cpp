/*
 * Keeps one process-wide Xlib connection, its root window and the RandR monitor list with the
 * primary monitor's origin, and reads the window manager's root hints. `open` or `get` creates the
 * single `Desktop`. The constructor selects RandR and root structure events and reads the
 * monitors, and `take_event` re-reads them when the event stream reports a layout change. Requests
 * are made under an `ErrorTrap`, so an X error fails the operation instead of reaching the
 * toolkit's handler.
 */
#include "platform/x11desktop/desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11desktop/error_trap.h"

namespace x11desktop {
namespace {

// Set by the first successful `open` and never cleared, so later calls return this `Desktop`
// whatever name they pass.
Desktop* g_desktop = nullptr;

}  // namespace

Desktop* Desktop::open(const std::string& name, std::string& error) {
    if (g_desktop) return g_desktop;
    ::Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) {
        // `XDisplayName(nullptr)` gives `$DISPLAY`'s value, so an empty result is reported as the
        // variable being unset.
        const std::string shown = name.empty() ? XDisplayName(nullptr) : name;
        error = shown.empty() ? "cannot open display: DISPLAY is not set" : "cannot open display '" + shown + "'";
        return nullptr;
    }
    g_desktop = new Desktop(display);
    return g_desktop;
}

Desktop* Desktop::get() {
    std::string error;
    return g_desktop ? g_desktop : open("", error);
}

Desktop::Desktop(::Display* display) : m_display(display), m_root(DefaultRootWindow(display)) {
    const ErrorTrap trap(display);
    int error_base = 0;
    if (XRRQueryExtension(display, &m_randr_event_base, &error_base)) {
        // A monitor moved or resized within the same root changes only a CRTC.
        XRRSelectInput(display, m_root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
        // A monitor set or deleted by a client (RandR 1.5) sends no RandR
        // event, only a ConfigureNotify of the root.
        XSelectInput(display, m_root, StructureNotifyMask);
    } else {
        // Without RandR, `read_monitors` leaves the list empty and the origin at 0,0, and
        // `take_event` claims no events.
        m_randr_event_base = -1;
    }
    read_monitors();
}

void Desktop::read_monitors() {
    m_origin = {};
    m_monitors.clear();
    if (m_randr_event_base < 0) return;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(m_display, m_root, True, &count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        // With no primary flagged, the origin stays at the root's 0,0; were several flagged, the
        // last one read would win.
        if (monitor.primary) m_origin = {monitor.x, monitor.y};
        m_monitors.push_back({monitor.name, monitor.x, monitor.y, monitor.width, monitor.height});
    }
    if (monitors) XRRFreeMonitors(monitors);
}

bool Desktop::take_event(XEvent& event) {
    if (m_randr_event_base < 0) return false;
    const bool root_configured = event.type == ConfigureNotify && event.xconfigure.window == m_root;
    // A root `ConfigureNotify` or a screen change also refreshes Xlib's screen size; a CRTC
    // `RRNotify` only needs the monitors re-read.
    if (root_configured || event.type == m_randr_event_base + RRScreenChangeNotify)
        XRRUpdateConfiguration(&event);  // keeps DisplayWidth/Height current
    else if (event.type != m_randr_event_base + RRNotify)
        return false;
    const ErrorTrap trap(m_display);
    read_monitors();
    return true;
}

::Atom Desktop::atom(const char* name) { return XInternAtom(m_display, name, False); }

std::vector<long> Desktop::read_property(::Window window, ::Atom property, ::Atom type, long length) {
    std::vector<long> values;
    ::Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, property, 0, length, False, type, &actual, &format, &count, &left,
                           &data) == Success &&
        actual == type && format == 32 && data) {
        const auto* longs = reinterpret_cast<const long*>(data);  // Xlib hands out format 32 as longs
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

bool Desktop::window_manager_running() {
    const ErrorTrap trap(m_display);
    const ::Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<long> on_root = read_property(m_root, check, XA_WINDOW);
    // The root must name exactly one check window, and that window must name itself. A stale root
    // property pointing at a missing or reused window fails the second read.
    if (on_root.size() != 1) return false;
    const auto window = static_cast<::Window>(on_root[0]);
    // Gone with its window manager, the check window answers BadWindow: nothing.
    const std::vector<long> on_itself = read_property(window, check, XA_WINDOW);
    if (on_itself.size() != 1 || static_cast<::Window>(on_itself[0]) != window) return false;
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* name = nullptr;
    // Only whether a name exists matters, so 64 items are enough and any property type is
    // accepted.
    const bool named = XGetWindowProperty(m_display, window, atom("_NET_WM_NAME"), 0, 64, False, AnyPropertyType,
                                          &type, &format, &count, &left, &name) == Success &&
                       count > 0;
    if (name) XFree(name);
    return named;
}

}  // namespace x11desktop
