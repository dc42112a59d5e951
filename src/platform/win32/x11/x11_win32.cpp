// The win32 operations over our X connection (see x11_connection.h).
#include <X11/Xutil.h>

#include "platform/win32/win32.h"
#include "platform/win32/x11/x11_connection.h"

struct win32::DeviceContext {};  // only the screen's, for now

namespace win32 {

BOOL GetCursorPos(POINT* point) {
    x11::Connection* x = x11::Connection::get();
    if (!x) return FALSE;
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(x->display(), x->root(), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask))
        return FALSE;  // the pointer is on another X screen
    point->x = root_x - x->origin_x();
    point->y = root_y - x->origin_y();
    return TRUE;
}

HDC GetDC(HWND) { return x11::Connection::get() ? new DeviceContext : nullptr; }

int32_t ReleaseDC(HWND, HDC hdc) {
    if (!hdc) return 0;
    delete hdc;
    return 1;
}

DevivRef GetPixel(HDC hdc, int32_t x, int32_t y) {
    x11::Connection* connection = x11::Connection::get();
    if (!hdc || !connection) return CLR_INVALID;
    const int32_t root_x = x + connection->origin_x(), root_y = y + connection->origin_y();
    // Reading outside the root is an X error; Windows answers it with CLR_INVALID.
    if (!connection->on_root(root_x, root_y)) return CLR_INVALID;
    XImage* image = XGetImage(connection->display(), connection->root(), root_x, root_y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return CLR_INVALID;
    const DevivRef colour = connection->to_deviv(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return colour;
}

int16_t GetAsyncKeyState(int32_t virtual_key) {
    x11::Connection* x = x11::Connection::get();
    if (!x || virtual_key != VK_SPACE) return 0;
    x->pump();
    const bool pressed = x->take_space_press();
    return static_cast<int16_t>((x->space_down() ? 0x8000 : 0) | (pressed ? 1 : 0));
}

}  // namespace win32
