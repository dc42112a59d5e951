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
    ++brush->selections;
    if (m_taken) ++gdi::g_live.contexts;
}

DeviceContext::~DeviceContext() {
    --brush->selections;
    if (m_taken) --gdi::g_live.contexts;
}

gdi::Raster DeviceContext::read(int32_t x, int32_t y, int32_t width, int32_t height) {
    gdi::Raster copy(width, height);
    const gdi::Raster* source = canvas();
    if (!source) return copy;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            if (source->contains(x + column, y + row)) copy.set(column, row, source->at(x + column, y + row));
    return copy;
}

DevivRef DeviceContext::pixel(int32_t x, int32_t y) {
    const gdi::Raster* source = canvas();
    return source && source->contains(x, y) ? source->at(x, y) : CLR_INVALID;
}

}  // namespace win32
