// What our top-level windows tell the X11 window manager and what it says
// about them: asked over the desktop's connection (platform/x11desktop) once
// Qt's requests have reached the server, or said on Qt's own.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QWindow>

class QWidget;

namespace forms {

// The window's X11 id, for requests on another connection: the window is on
// the server by then.
WId native_window(QWidget& window);

// The window manager's frame around a top-level window, so that a form's
// geometry can be its outer rectangle even before the window is first shown.
// Zero without an X11 window manager (offscreen, or a bare X server).
QMargins frame_extents(QWidget& window);

// Where coordinates count from: the X11 desktop's primary monitor, or Qt's
// primary screen on another platform.
QPoint primary_origin();

// A window that takes no keys, said to the window manager the way X11 has for
// it, so that showing one never asks for the user's attention. Before the
// window is first shown; nothing without an X11 display.
void refuse_focus(QWidget& window);

// A borderless form stays off taskbars and pagers; every window manager is
// told so, not only those that leave utility windows out by themselves.
void keep_off_taskbars(QWidget& window);

// The start-up form, which the borderless forms belong to.
void set_startup_window(QWidget& window);

// A borderless form belongs to the start-up form: WM_TRANSIENT_FOR names it.
// Left to Qt, a utility window is transient for the application's hidden
// leader window, which mutter does not know and kwin reads as the whole
// group. mutter then lifts a companion into the highest layer of its group
// (the band on top, where another companion is kept) and flags a window first
// shown under an always-on-top one as demanding attention unless it belongs to
// the focused window; kwin stacks the companion shown later over the earlier,
// whatever their bands. Before the window is shown.
void belong_to_startup_window(QWidget& window);

}  // namespace forms
