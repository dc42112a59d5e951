#include "platform/win32/x11/root_source.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/win32/gdi/objects.h"
#include "platform/x11desktop/error_trap.h"

namespace x11 {
namespace {

// Reads the pixels of an image from XGetImage. On the usual 24-bit screens a
// pixel's four bytes hold its channels and are read as they are; XGetPixel,
// which checks the format on every call, reads every other layout.
class ImagePixels {
public:
    ImagePixels(const XImage& image, const Connection& x)
        : m_image(image), m_x(x), m_rgb888(image.format == ZPixmap && image.bits_per_pixel == 32 && x.has_8bit_rgb()) {}

    DevivRef at(int32_t x, int32_t y) const {
        if (!m_rgb888) return m_x.to_deviv(XGetPixel(const_cast<XImage*>(&m_image), x, y));
        const auto* p = reinterpret_cast<const unsigned char*>(m_image.data) +
                        static_cast<std::ptrdiff_t>(y) * m_image.bytes_per_line + 4 * static_cast<std::ptrdiff_t>(x);
        return m_image.byte_order == LSBFirst ? rgb(p[2], p[1], p[0]) : rgb(p[1], p[2], p[3]);
    }

private:
    const XImage& m_image;
    const Connection& m_x;
    bool m_rgb888;
};

// The screen as a source: it cannot be drawn on.
class RootContext : public gdi::ScreenContext {
public:
    explicit RootContext(RootSource& source) : m_source(source) {}
    DevivRef pixel(int32_t x, int32_t y) override { return m_source.pixel(x, y); }
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override {
        return m_source.read(x, y, width, height);
    }

private:
    RootSource& m_source;
};

}  // namespace

RootSource::RootSource(Connection& x, win32::EventLoop& loop, std::function<void()> changed)
    : m_x(x), m_loop(loop), m_changed(std::move(changed)) {
    m_following = m_x.follow_screen({
        .moved = [this] { moved(); },
        .rearranged =
            [this] {
                forget_all();
                m_changed();
            },
    });
    if (!m_following) return;
    m_warps = WarpWatch::start(DisplayString(m_x.display()), m_x.xinput_opcode());
    m_damage = DamageWatch::start(m_x.display(), m_loop, [this](const RootArea& drawn) { look_at(drawn); });
    m_following = m_warps && m_damage;
    if (m_warps)
        m_loop.watch(m_warps->fd(), [this] {
            if (m_warps->take_warps()) moved();
        });
}

RootSource::~RootSource() {
    if (m_warps) m_loop.unwatch(m_warps->fd());
}

void RootSource::moved() {
    m_pointer.reset();
    m_changed();
}

// Only what the program has read counts, and only if it reads differently now.
void RootSource::look_at(const RootArea& drawn) {
    bool kept_changed = false;
    if (m_area && drawn.intersects(m_area->area)) {
        const Area before = *std::exchange(m_area, std::nullopt);
        kept_changed |= read_area(before.area) != before.pixels;
    }
    if (m_pixel && drawn.intersects({m_pixel->x, m_pixel->y, 1, 1})) {
        const Pixel before = *std::exchange(m_pixel, std::nullopt);
        kept_changed |= read_pixel(before.x, before.y) != before.colour;
    }
    if (kept_changed) m_changed();
}

void RootSource::forget_all() {
    m_pointer.reset();
    m_pixel.reset();
    m_area.reset();
}

bool RootSource::cursor(win32::POINT* point) {
    if (!m_pointer || !m_following) {
        const x11desktop::ErrorTrap trap(m_x.display());
        ::Window root = 0, child = 0;
        int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(m_x.display(), m_x.root(), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask))
            return false;  // the pointer is on another X screen
        m_pointer = Pointer{root_x, root_y};
    }
    point->x = m_pointer->x - m_x.origin_x();
    point->y = m_pointer->y - m_x.origin_y();
    return true;
}

win32::HDC RootSource::context() { return new RootContext(*this); }

DevivRef RootSource::pixel(int32_t x, int32_t y) {
    const int32_t root_x = x + m_x.origin_x(), root_y = y + m_x.origin_y();
    if (m_following && m_pixel && m_pixel->x == root_x && m_pixel->y == root_y) return m_pixel->colour;
    return read_pixel(root_x, root_y);
}

DevivRef RootSource::read_pixel(int32_t root_x, int32_t root_y) {
    // Reading outside the root is an X error; Windows answers it with CLR_INVALID.
    if (!m_x.on_root(root_x, root_y)) return CLR_INVALID;
    // Xwayland's rootless root refuses, for one.
    const x11desktop::ErrorTrap trap(m_x.display());
    XImage* image = XGetImage(m_x.display(), m_x.root(), root_x, root_y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return CLR_INVALID;
    const DevivRef colour = ImagePixels(*image, m_x).at(0, 0);
    XDestroyImage(image);
    m_pixel = Pixel{root_x, root_y, colour};
    return colour;
}

gdi::Raster RootSource::read(int32_t x, int32_t y, int32_t width, int32_t height) {
    const RootArea area{x + m_x.origin_x(), y + m_x.origin_y(), width, height};
    if (m_following && m_area && m_area->area.x == area.x && m_area->area.y == area.y &&
        m_area->area.width == width && m_area->area.height == height)
        return m_area->pixels;
    return read_area(area);
}

gdi::Raster RootSource::read_area(const RootArea& area) {
    gdi::Raster copy(area.width, area.height);  // black
    // An XGetImage reaching outside the root is an X error and gives nothing, so
    // only the part on the root is read; the rest of the copy stays black.
    const gdi::Edges on_root = gdi::clip(area.x, area.y, area.width, area.height, m_x.root_width(), m_x.root_height());
    if (!on_root.empty()) {
        const x11desktop::ErrorTrap trap(m_x.display());
        XImage* image = XGetImage(m_x.display(), m_x.root(), on_root.left, on_root.top,
                                  static_cast<unsigned>(on_root.right - on_root.left),
                                  static_cast<unsigned>(on_root.bottom - on_root.top), AllPlanes, ZPixmap);
        if (!image) return copy;  // not kept: the next read asks again
        const ImagePixels pixels(*image, m_x);
        for (int32_t row = on_root.top; row < on_root.bottom; ++row)
            for (int32_t column = on_root.left; column < on_root.right; ++column)
                copy.set(column - area.x, row - area.y, pixels.at(column - on_root.left, row - on_root.top));
        XDestroyImage(image);
    }
    m_area = Area{area, copy};
    return copy;
}

}  // namespace x11
