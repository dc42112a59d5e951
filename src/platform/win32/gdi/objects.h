// What stands behind the drawing handles: device contexts, bitmaps and brushes.
// Pure C++, shared by every backend that has no drawing of its own.
#pragma once

#include "platform/win32/gdi/raster.h"
#include "platform/win32/win32.h"

namespace gdi {

// Contexts taken (GetDC, CreateCompatibleDC) and bitmaps and brushes made, not yet
// given back. Between events both are 0: nothing is held across them.
struct Live {
    int contexts = 0;
    int objects = 0;
};
Live live();

}  // namespace gdi

struct win32::GdiObject {
    explicit GdiObject(bool stock = false);
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    virtual ~GdiObject();

    const bool stock;    // the system's own: never counted, never deleted
    int selections = 0;  // contexts it is selected into; it cannot be deleted meanwhile
};

namespace gdi {

struct Bitmap : win32::GdiObject {
    Bitmap(int32_t width, int32_t height, bool stock = false) : GdiObject(stock), raster(width, height) {}
    Raster raster;
};

// Tiles its pattern from the origin of the context it paints.
struct Brush : win32::GdiObject {
    explicit Brush(Raster pattern, bool stock = false) : GdiObject(stock), pattern(std::move(pattern)) {}
    Raster pattern;
};

}  // namespace gdi

struct win32::DeviceContext {
    // A context that is not taken (a picture box's own) does not count as live.
    explicit DeviceContext(bool taken = true);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext();

    // Where drawing goes; nullptr for a context that is only a source (the screen).
    virtual gdi::Raster* canvas() { return nullptr; }
    // The rectangle as a source of copies; pixels it cannot read come out black.
    virtual gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height);
    // CLR_INVALID where there is no pixel to read.
    virtual DevivRef pixel(int32_t x, int32_t y);
    gdi::Brush* brush;  // the selected brush; a white one at first

private:
    const bool m_taken;
};

namespace gdi {

// The screen as a source of reads: taken with GetDC, given back with ReleaseDC.
struct ScreenContext : win32::DeviceContext {};

// A context over pixels of its own, kept as long as its owner (a picture box).
class Surface : public win32::DeviceContext {
public:
    Surface(int32_t width, int32_t height) : DeviceContext(false), m_raster(width, height) {}
    Raster* canvas() override { return &m_raster; }
    const Raster& raster() const { return m_raster; }

private:
    Raster m_raster;
};

}  // namespace gdi
