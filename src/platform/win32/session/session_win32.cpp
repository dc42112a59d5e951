// The win32 operations on Linux: the screen reads from the session's screen
// (session_screen.h), the keys and the topmost band over our X connection.
#include "platform/win32/gdi/objects.h"
#include "platform/win32/screen_source.h"
#include "platform/win32/session/session_screen.h"
#include "platform/win32/win32.h"
#include "platform/win32/x11/x11_connection.h"

namespace win32 {

BOOL GetCursorPos(POINT* point) {
    session::Screen* screen = session::screen();
    return screen && screen->cursor(point) ? TRUE : FALSE;
}

// Every window handle stands for the whole screen here.
HDC GetDC(HWND) {
    session::Screen* screen = session::screen();
    return screen ? screen->context() : nullptr;
}

int32_t ReleaseDC(HWND, HDC hdc) {
    auto* screen = dynamic_cast<gdi::ScreenContext*>(hdc);
    if (!screen) return 0;
    delete screen;
    return 1;
}

HWND GetDesktopWindow() {
    x11::Connection* x = x11::Connection::get();
    return x ? reinterpret_cast<HWND>(x->root()) : nullptr;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t, int32_t, int32_t, int32_t, uint32_t flags) {
    x11::Connection* x = x11::Connection::get();
    const uint32_t unmoved = SWP_NOMOVE | SWP_NOSIZE;
    if (!x || !hwnd || insert_after != HWND_TOPMOST || (flags & unmoved) != unmoved) return FALSE;
    return x->keep_above(reinterpret_cast<::Window>(hwnd)) ? TRUE : FALSE;
}

// The key events were read by the event loop, between ticks. A copy asked
// for from outside, the desktop's shortcut for copying, and Space or a left
// click during a pick are Space too.
int16_t GetAsyncKeyState(int32_t virtual_key) {
    x11::Connection* x = x11::Connection::get();
    if (!x || virtual_key != VK_SPACE) return 0;
    session::Screen* screen = session::screen();
    const bool pressed = x->take_space_press() | session::take_copy_request() | session::take_shortcut_press() |
                         (screen && screen->take_pick_press());
    return static_cast<int16_t>((space_held() ? 0x8000 : 0) | (pressed ? 1 : 0));
}

bool space_held() {
    x11::Connection* x = x11::Connection::get();
    session::Screen* screen = session::screen();
    return x && (x->space_down() || session::shortcut_held() || (screen && screen->pick_space_held()));
}

}  // namespace win32
