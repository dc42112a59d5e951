/*
 * Finds the margins the window manager's frame adds around a window, through the X11
 * _NET_FRAME_EXTENTS property. read_extents reads that property. When it is absent, frame_extents
 * checks _NET_SUPPORTED for _NET_REQUEST_FRAME_EXTENTS, sends that request to the root window and
 * polls for the answer. Zero margins come back when there is no X11 display, the request is
 * unsupported, or no answer arrives.
 */
#include "platform/forms/qt/frame_extents.h"

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace forms {
namespace {

bool read_extents(Display* display, Window window, Atom extents, QMargins& margins) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data) == Success &&
                       type == XA_CARDINAL && format == 32 && count == 4;
    if (found) {
        // Xlib hands back 32-bit property data as an array of long, whatever long's size. The
        // property is ordered left, right, top, bottom, and QMargins takes left, top, right,
        // bottom, hence the reordered indices.
        const auto* values = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        margins = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                           static_cast<int>(values[3]));
    }
    // Data may have been allocated even when the checks fail, so it is freed either way.
    if (data) XFree(data);
    return found;
}

bool window_manager_supports(Display* display, Atom feature) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 4096 atoms; any beyond that are not looked at.
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

QMargins frame_extents(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    // On a non-X11 platform the frame counts as nothing.
    if (!display) return {};
    // winId creates the native window if it does not exist yet, so the id is valid before the
    // window is shown.
    const Window id = static_cast<Window>(window.winId());
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    QMargins margins;
    if (read_extents(display, id, extents, margins)) return margins;

    // Not mapped yet: ask the window manager what frame it will give us.
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!window_manager_supports(display, request)) return {};
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    // The request goes to the root window with the substructure masks, so that the window manager
    // receives it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    using namespace std::chrono_literals;
    // Polls every 5 ms, about a hundred tries, and blocks the calling thread for up to half a
    // second.
    for (auto waited = 0ms; waited < 500ms; waited += 5ms) {
        if (read_extents(display, id, extents, margins)) return margins;
        std::this_thread::sleep_for(5ms);
    }
    // A window manager that did not answer in time gives zero margins.
    return {};
}

}  // namespace forms
