#include "platform/forms/qt/window_manager.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <vector>

#include <X11/Xlib.h>

#include "platform/x11desktop/desktop.h"

namespace forms {
namespace {

QPointer<QWidget> g_startup;

::Display* qt_display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The desktop, once the window exists on the server.
x11desktop::Desktop* desktop_for(QWidget& window) {
    if (!qt_display()) return nullptr;
    native_window(window);
    return x11desktop::Desktop::get();
}

}  // namespace

WId native_window(QWidget& window) {
    const bool created = window.testAttribute(Qt::WA_WState_Created);
    const WId id = window.winId();
    // Qt's connection sends when it likes; another one would find no window.
    if (::Display* display = qt_display(); display && !created) XSync(display, False);
    return id;
}

QMargins frame_extents(QWidget& window) {
    x11desktop::Desktop* desktop = desktop_for(window);
    if (!desktop) return {};
    const bool borderless = window.windowFlags().testFlag(Qt::FramelessWindowHint);
    const x11desktop::Extents extents = desktop->frame_extents(
        static_cast<Window>(window.winId()), borderless ? x11desktop::Frame::Borderless : x11desktop::Frame::Decorated);
    return {extents.left, extents.top, extents.right, extents.bottom};
}

QPoint primary_origin() {
    if (x11desktop::Desktop* desktop = qt_display() ? x11desktop::Desktop::get() : nullptr)
        return {desktop->primary_origin().x, desktop->primary_origin().y};
    return QGuiApplication::primaryScreen()->geometry().topLeft();
}

// A window manager lets a window that cannot have the focus take its place on
// top when it is mapped, if its _NET_WM_USER_TIME (Qt gives it the last
// event's, the click that showed it) is not older than the focused window's.
// A utility window that could have the focus is instead kept below the
// focused one where they overlap, and flagged as demanding attention (mutter).
// ICCCM's "no input" model takes both: WM_HINTS input false, which
// Qt::WindowDoesNotAcceptFocus sets, and no WM_TAKE_FOCUS, which Qt always
// lists among the window's protocols. Said on Qt's own connection, after what
// Qt wrote there.
void refuse_focus(QWidget& window) {
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    ::Display* display = qt_display();
    if (!display) return;
    const auto id = static_cast<Window>(window.winId());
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

void keep_off_taskbars(QWidget& window) {
    if (x11desktop::Desktop* desktop = desktop_for(window))
        desktop->add_states(static_cast<Window>(window.winId()),
                            {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void set_startup_window(QWidget& window) { g_startup = &window; }

// Said through Qt, which writes WM_TRANSIENT_FOR itself on every show.
void belong_to_startup_window(QWidget& window) {
    if (!g_startup || g_startup == &window) return;
    native_window(window);
    window.windowHandle()->setTransientParent(g_startup->windowHandle());
}

}  // namespace forms
