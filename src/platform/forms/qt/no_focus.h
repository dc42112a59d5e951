// Top-level windows that take no keys, said to the window manager the way X11
// has for it, so that showing one never asks for the user's attention.
#pragma once

class QWidget;

namespace forms {

// Before the window is first shown. Does nothing without an X11 display.
void refuse_focus(QWidget& window);

}  // namespace forms
