// The win32 operations over our X connection (see x11_connection.h). On a
// Wayland session the screen is read from the portal's cast instead (portal/).
#include <X11/Xutil.h>

#include <cstddef>

#include "platform/win32/gdi/objects.h"
#include "platform/win32/portal/cast_screen.h"
#include "platform/win32/win32.h"
#include "platform/win32/x11/x11_connection.h"

namespace {

// Reads the pixels of an image from XGetImage. On the usual 24-bit screens a
// pixel's four bytes hold its channels and are read as they are; XGetPixel,
// which checks the format on every call, reads every other layout.
class ImagePixels {
public:
    ImagePixels(const XImage& image, const x11::Connection& x)
        : m_image(image), m_x(x), m_rgb888(image.format == ZPixmap && image.bits_per_pixel == 32 && x.has_8bit_rgb()) {}

    DevivRef at(int32_t x, int32_t y) const {
        if (!m_rgb888) return m_x.to_deviv(XGetPixel(const_cast<XImage*>(&m_image), x, y));
        const auto* p = reinterpret_cast<const unsigned char*>(m_image.data) +
                        static_cast<std::ptrdiff_t>(y) * m_image.bytes_per_line + 4 * static_cast<std::ptrdiff_t>(x);
        return m_image.byte_order == LSBFirst ? rgb(p[2], p[1], p[0]) : rgb(p[1], p[2], p[3]);
    }

private:
    const XImage& m_image;
    const x11::Connection& m_x;
    bool m_rgb888;
};

// The screen as a source: pixels read from the root window, relative to the
// primary monitor. It cannot be drawn on.
class RootContext : public gdi::ScreenContext {
public:
    explicit RootContext(x11::Connection& x) : m_x(x) {}

    DevivRef pixel(int32_t x, int32_t y) override {
        const int32_t root_x = x + m_x.origin_x(), root_y = y + m_x.origin_y();
        // Reading outside the root is an X error; Windows answers it with CLR_INVALID.
        if (!m_x.on_root(root_x, root_y)) return CLR_INVALID;
        XImage* image = XGetImage(m_x.display(), m_x.root(), root_x, root_y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return CLR_INVALID;
        const DevivRef colour = ImagePixels(*image, m_x).at(0, 0);
        XDestroyImage(image);
        return colour;
    }

    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override {
        gdi::Raster copy(width, height);  // black
        // An XGetImage reaching outside the root is an X error and gives nothing, so
        // only the part on the root is read; the rest of the copy stays black.
        const int32_t root_x = x + m_x.origin_x(), root_y = y + m_x.origin_y();
        const gdi::Edges on_root = gdi::clip(root_x, root_y, width, height, m_x.root_width(), m_x.root_height());
        if (on_root.empty()) return copy;
        XImage* image = XGetImage(m_x.display(), m_x.root(), on_root.left, on_root.top,
                                  static_cast<unsigned>(on_root.right - on_root.left),
                                  static_cast<unsigned>(on_root.bottom - on_root.top), AllPlanes, ZPixmap);
        if (!image) return copy;
        const ImagePixels pixels(*image, m_x);
        for (int32_t row = on_root.top; row < on_root.bottom; ++row)
            for (int32_t column = on_root.left; column < on_root.right; ++column)
                copy.set(column - root_x, row - root_y, pixels.at(column - on_root.left, row - on_root.top));
        XDestroyImage(image);
        return copy;
    }

private:
    x11::Connection& m_x;
};

}  // namespace

namespace win32 {

BOOL GetCursorPos(POINT* point) {
    // Xwayland sees the pointer only over its own windows; the cast everywhere.
    if (portal::CastScreen* cast = portal::CastScreen::get(); cast && cast->cursor(point)) return TRUE;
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

// Every window handle stands for the whole screen here.
HDC GetDC(HWND) {
    if (portal::CastScreen* cast = portal::CastScreen::get()) return cast->context();
    x11::Connection* x = x11::Connection::get();
    return x ? new RootContext(*x) : nullptr;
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

int16_t GetAsyncKeyState(int32_t virtual_key) {
    x11::Connection* x = x11::Connection::get();
    if (!x || virtual_key != VK_SPACE) return 0;
    x->pump();
    const bool pressed = x->take_space_press();
    return static_cast<int16_t>((x->space_down() ? 0x8000 : 0) | (pressed ? 1 : 0));
}

}  // namespace win32
