#include "platform/forms/qt/no_focus.h"

#include <QGuiApplication>
#include <QWidget>
#include <vector>

#include <X11/Xlib.h>

namespace forms {

// A window manager lets a window that cannot have the focus take its place on
// top when it is mapped, if its _NET_WM_USER_TIME (Qt gives it the last
// event's, the click that showed it) is not older than the focused window's.
// A utility window that could have the focus is instead kept below the
// focused one where they overlap, and flagged as demanding attention (mutter).
// ICCCM's "no input" model takes both: WM_HINTS input false, which
// Qt::WindowDoesNotAcceptFocus sets, and no WM_TAKE_FOCUS, which Qt always
// lists among the window's protocols.
void refuse_focus(QWidget& window) {
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    const Window id = static_cast<Window>(window.winId());
    const Atom take_focus = XInternAtom(display, "WM_TAKE_FOCUS", False);
    Atom* listed = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, id, &listed, &count)) return;
    std::vector<Atom> kept;
    for (int i = 0; i < count; ++i)
        if (listed[i] != take_focus) kept.push_back(listed[i]);
    XFree(listed);
    XSetWMProtocols(display, id, kept.data(), static_cast<int>(kept.size()));
    XFlush(display);
}

}  // namespace forms
