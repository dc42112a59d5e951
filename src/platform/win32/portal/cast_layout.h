// The cast monitors placed on the screen's coordinates: where the pointer is,
// and the screen as a source of reads. Plain data, so that layouts with
// monitors left of and above the primary can be checked without a compositor.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/gdi/objects.h"
#include "platform/win32/portal/cast_streams.h"

namespace portal {

struct PlacedStream {
    int32_t x, y;  // the monitor's top-left, from the primary monitor's
    StreamView view;
};

// From the newest report of any stream; false before the first.
bool pointer_position(const std::vector<PlacedStream>& streams, win32::POINT* point);

// The pictures when the context was taken: every read through it sees the
// same screen, however many arrive meanwhile. Where no monitor has a picture
// a pixel is unreadable and a copy is black, as off the X11 root.
class CastContext : public gdi::ScreenContext {
public:
    explicit CastContext(std::vector<PlacedStream> streams);

    DevivRef pixel(int32_t x, int32_t y) override;
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    std::vector<PlacedStream> m_streams;  // only those with a picture
};

}  // namespace portal
