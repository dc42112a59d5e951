// sway puts a managed X11 window in the middle of its output when it maps,
// and again whenever the window asks to move, whatever place it asks for.
// So on sway the place the program gave a window is asked of sway itself, once
// sway has placed it there.
#pragma once

class QWidget;

namespace forms {

// The place the window stands at in Qt, given by the program, is the one it
// keeps on sway; after each move, shown or not. Nothing off sway, or for a
// window the program never placed (sway's own place is then as good as any).
void keep_place_on_sway(QWidget& window);

}  // namespace forms
