#include "platform/forms/qt/window_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>

#include "platform/x11desktop/desktop.h"

namespace forms {
namespace {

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

void keep_off_taskbars(QWidget& window) {
    if (x11desktop::Desktop* desktop = desktop_for(window))
        desktop->add_states(static_cast<Window>(window.winId()),
                            {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

}  // namespace forms
