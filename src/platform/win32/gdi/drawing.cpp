// The drawing operations over our own rasters.
#include "platform/win32/gdi/objects.h"

namespace {

// A new memory context holds this until a bitmap of the program's is selected.
gdi::Bitmap* placeholder_bitmap() {
    static gdi::Bitmap bitmap(1, 1, true);
    return &bitmap;
}

struct MemoryContext : win32::DeviceContext {
    MemoryContext() { ++bitmap->selections; }
    ~MemoryContext() override { --bitmap->selections; }
    gdi::Raster* canvas() override { return &bitmap->raster; }

    gdi::Bitmap* bitmap = placeholder_bitmap();
};

// Swaps the selection of one kind of object, keeping the selection counts.
template <class Object>
win32::HGDIOBJ swap_selection(Object*& selected, Object* object) {
    Object* previous = selected;
    --previous->selections;
    ++object->selections;
    selected = object;
    return previous;
}

}  // namespace

namespace win32 {

DevivRef GetPixel(HDC hdc, int32_t x, int32_t y) { return hdc ? hdc->pixel(x, y) : CLR_INVALID; }

HDC CreateCompatibleDC(HDC) { return new MemoryContext; }

BOOL DeleteDC(HDC hdc) {
    // Screen contexts go back through ReleaseDC, and a picture box keeps its own.
    auto* memory = dynamic_cast<MemoryContext*>(hdc);
    if (!memory) return FALSE;
    delete memory;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int32_t width, int32_t height) {
    if (!hdc || width <= 0 || height <= 0) return nullptr;
    return new gdi::Bitmap(width, height);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* source = dynamic_cast<gdi::Bitmap*>(bitmap);
    if (!source) return nullptr;
    return new gdi::Brush(source->raster);  // a copy: the bitmap may go before the brush
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->selections > 0) return FALSE;
    if (!object->stock) delete object;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (!hdc || !object) return nullptr;
    if (auto* brush = dynamic_cast<gdi::Brush*>(object)) return swap_selection(hdc->brush, brush);
    auto* bitmap = dynamic_cast<gdi::Bitmap*>(object);
    auto* memory = dynamic_cast<MemoryContext*>(hdc);
    // A bitmap goes into one memory context at a time.
    if (!bitmap || !memory || (bitmap->selections > 0 && bitmap != memory->bitmap)) return nullptr;
    return swap_selection(memory->bitmap, bitmap);
}

BOOL SetPixelV(HDC hdc, int32_t x, int32_t y, DevivRef colour) {
    gdi::Raster* canvas = hdc ? hdc->canvas() : nullptr;
    if (!canvas || !canvas->contains(x, y) || colour < 0) return FALSE;
    canvas->set(x, y, colour);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
    gdi::Raster* canvas = hdc ? hdc->canvas() : nullptr;
    if (!canvas || rop != PATCOPY || width < 0 || height < 0) return FALSE;
    const gdi::Raster& pattern = hdc->brush->pattern;
    const gdi::Edges inside = gdi::clip(x, y, width, height, canvas->width(), canvas->height());
    for (int32_t row = inside.top; row < inside.bottom; ++row)
        for (int32_t column = inside.left; column < inside.right; ++column)
            canvas->set(column, row, pattern.at(column % pattern.width(), row % pattern.height()));
    return TRUE;
}

BOOL StretchBlt(HDC destination, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t source_x,
                int32_t source_y, int32_t source_width, int32_t source_height, uint32_t rop) {
    gdi::Raster* canvas = destination ? destination->canvas() : nullptr;
    if (!canvas || !source || rop != SRCCOPY || width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0)
        return FALSE;
    const gdi::Raster copy = source->read(source_x, source_y, source_width, source_height);
    const gdi::Edges inside = gdi::clip(x, y, width, height, canvas->width(), canvas->height());
    // Each destination pixel takes the source pixel it falls in.
    for (int32_t row = inside.top; row < inside.bottom; ++row) {
        const auto from_row = static_cast<int32_t>(int64_t{row - y} * source_height / height);
        for (int32_t column = inside.left; column < inside.right; ++column) {
            const auto from_column = static_cast<int32_t>(int64_t{column - x} * source_width / width);
            canvas->set(column, row, copy.at(from_column, from_row));
        }
    }
    return TRUE;
}

// The colours the forms draw with (the toolkit's standard palette).
DevivRef GetSysDeviv(int32_t index) {
    switch (index) {
        case 5: return rgb(255, 255, 255);   // window
        case 8: return rgb(0, 0, 0);         // window text
        case 15: return rgb(239, 239, 239);  // button face
        case 18: return rgb(0, 0, 0);        // button text
    }
    return 0;
}

}  // namespace win32
