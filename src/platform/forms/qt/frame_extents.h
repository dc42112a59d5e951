// The window manager's frame around a top-level window, so that a form's
// geometry can be its outer rectangle even before the window is first shown.
#pragma once

#include <QMargins>

class QWidget;

namespace forms {

// Zero without an X11 window manager (offscreen, or a bare X server).
QMargins frame_extents(QWidget& window);

}  // namespace forms
