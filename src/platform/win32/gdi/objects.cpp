/*
 * Keeps the live counts of taken contexts and non-stock objects, and the stock white brush every
 * new context starts with. Constructors and destructors adjust the counts in pairs, so live()
 * returns to zero once every taken context and created object is destroyed.
 */
#include "platform/win32/gdi/objects.h"

namespace gdi {
namespace {

Live g_live;

Brush* white_brush() {
    static Brush brush(Raster(1, 1, rgb(255, 255, 255)), true);
    return &brush;
}

}  // namespace

Live live() { return g_live; }

}  // namespace gdi

namespace win32 {

GdiObject::GdiObject(bool stock) : stock(stock) {
    if (!stock) ++gdi::g_live.objects;
}

GdiObject::~GdiObject() {
    if (!stock) --gdi::g_live.objects;
}

DeviceContext::DeviceContext(bool taken) : brush(gdi::white_brush()), m_taken(taken) {
    // The context holds a selection on its brush, so DeleteObject refuses that brush while it is
    // selected.
    ++brush->selections;
    if (m_taken) ++gdi::g_live.contexts;
}

DeviceContext::~DeviceContext() {
    --brush->selections;
    if (m_taken) --gdi::g_live.contexts;
}

gdi::Raster DeviceContext::read(int32_t x, int32_t y, int32_t width, int32_t height) {
    const gdi::Raster* source = canvas();
    return source ? source->copy(x, y, width, height) : gdi::Raster(width, height);
}

DevivRef DeviceContext::pixel(int32_t x, int32_t y) {
    const gdi::Raster* source = canvas();
    return source && source->contains(x, y) ? source->at(x, y) : CLR_INVALID;
}

}  // namespace win32
