// EWMH window states (_NET_WM_STATE) that a window keeps through its mappings.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11desktop/desktop.h"
#include "platform/x11desktop/error_trap.h"

namespace x11desktop {

// Two states a message, as EWMH allows.
void Desktop::send_state_messages(::Window window, const std::vector<::Atom>& states) {
    for (size_t i = 0; i < states.size(); i += 2)
        send_state_message(window, states[i], i + 1 < states.size() ? states[i + 1] : None);
}

void Desktop::send_state_message(::Window window, ::Atom first, ::Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool Desktop::add_states(::Window window, std::initializer_list<const char*> names) {
    ErrorTrap trap(m_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
    const ::Atom property = atom("_NET_WM_STATE");
    // Withdrawn is no WM_STATE, or one saying so (xfwm4 leaves it), whatever
    // the map state: a window its manager minimised or hid on another
    // workspace is unmapped but still managed, and its manager ignores the
    // property there.
    const ::Atom wm_state = atom("WM_STATE");
    const std::vector<long> managed = read_property(window, wm_state, wm_state, 2);
    if (managed.empty() || managed[0] == WithdrawnState) {
        std::vector<long> states = read_property(window, property, XA_ATOM);
        for (const char* name : names) {
            const auto state = static_cast<long>(atom(name));
            if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
        }
        XChangeProperty(m_display, window, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
        // A manager already taking the window in has read the property, and
        // writes its own over ours: ask it again once the window is mapped.
        std::vector<::Atom>& asked = m_asked_on_map[window];
        for (const char* name : names)
            if (std::find(asked.begin(), asked.end(), atom(name)) == asked.end()) asked.push_back(atom(name));
        XSelectInput(m_display, window, StructureNotifyMask);
    } else {
        std::vector<::Atom> atoms;
        for (const char* name : names) atoms.push_back(atom(name));
        send_state_messages(window, atoms);
    }
    // Handled before the toolkit, on its own connection, reads the states to
    // add its own on mapping; the window may have gone meanwhile.
    return !trap.failed();
}

bool Desktop::take_mapping(const XEvent& event) {
    if (event.type != MapNotify && event.type != DestroyNotify) return false;
    const auto asked = m_asked_on_map.find(event.xany.window);
    if (asked == m_asked_on_map.end()) return false;
    if (event.type == MapNotify) {
        const ErrorTrap trap(m_display);
        XSelectInput(m_display, asked->first, NoEventMask);
        send_state_messages(asked->first, asked->second);
        XFlush(m_display);
    }
    m_asked_on_map.erase(asked);
    return true;
}

// wlroots' window manager lists no _NET_WM_STATE_ABOVE: sway raises a window
// when it is clicked, so the picker went over the magnifier, and keeps the
// help, opened later, over it too. Unmanaged windows it draws above all it
// manages, at the place they take themselves.
bool Desktop::lacks_above_band() {
    if (!window_manager_running()) return false;
    const std::vector<long> supported = read_property(m_root, atom("_NET_SUPPORTED"), XA_ATOM);
    return !supported.empty() && std::find(supported.begin(), supported.end(),
                                           static_cast<long>(atom("_NET_WM_STATE_ABOVE"))) == supported.end();
}

bool Desktop::keep_out_of_management(::Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
    if (attributes.override_redirect) return true;
    // Only before its first mapping: a managed window stays with its manager.
    const ::Atom wm_state = atom("WM_STATE");
    const std::vector<long> managed = read_property(window, wm_state, wm_state, 2);
    if (attributes.map_state != IsUnmapped || (!managed.empty() && managed[0] != WithdrawnState)) return false;
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    XChangeWindowAttributes(m_display, window, CWOverrideRedirect, &unmanaged);
    XFlush(m_display);
    return true;
}

bool Desktop::keep_above(::Window window) {
    ErrorTrap trap(m_display);
    if (lacks_above_band()) return keep_out_of_management(window) && !trap.failed();
    const std::vector<long> states = read_property(window, atom("_NET_WM_STATE"), XA_ATOM);
    // Already on top: asking again would make some window managers restack it.
    if (std::find(states.begin(), states.end(), static_cast<long>(atom("_NET_WM_STATE_ABOVE"))) != states.end())
        return true;
    return add_states(window, {"_NET_WM_STATE_ABOVE"});
}

}  // namespace x11desktop
