// Finding a program's window on the screen, for the benchmark tools.
#pragma once

#include <X11/Xlib.h>

// The first viewable window below parent for which is_it holds, depth first:
// a window manager puts each client inside a frame of its own.
template <class Test>
Window find_viewable(Display* display, Window parent, const Test& is_it) {
    Window root = 0, grandparent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &grandparent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        found = is_it(children[i]) ? children[i] : find_viewable(display, children[i], is_it);
    }
    if (children) XFree(children);
    return found;
}
