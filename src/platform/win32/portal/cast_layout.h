// The cast monitors placed on the screen's coordinates: where each monitor's
// device pixels lie, where the pointer is, and the screen as a source of
// reads. Plain functions and an interface for the pictures, so that layouts
// (monitors left of and above the primary, scaled ones beside unscaled ones)
// can be checked without a compositor.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/gdi/objects.h"
#include "platform/win32/portal/patch.h"

namespace portal {

// In device pixels.
struct PictureSize {
    int32_t width = 0, height = 0;
};

// Where a stream last saw the pointer, in its own pixels. The reports of all
// streams are numbered in the order they came, so the newest tells which
// monitor the pointer is on.
struct CursorReport {
    uint64_t number = 0;  // 0: none yet
    int32_t x = 0, y = 0;
};

// The monitors' newest pictures, each read while it cannot change.
class Pictures {
public:
    virtual ~Pictures() = default;
    // The pixels of the region (in the stream's picture) that lie on its
    // newest picture; nothing when it has none (none came yet, or the stream
    // ended) or it cannot be read.
    virtual std::optional<Patch> read(std::size_t stream, const Region& wanted) const = 0;
};

// A cast monitor as the compositor lays it out, in its layout units (device
// pixels in GNOME's default layout, logical pixels where monitors are scaled
// in the layout), and the size of its picture in device pixels: 0 before
// PipeWire has agreed one.
struct CastMonitor {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t picture_width = 0, picture_height = 0;
};

// Where each monitor's top-left device pixel lies on the screen's
// coordinates. The layout, from the primary monitor's top-left, is enlarged
// by the largest scale (picture over layout size, along each axis) of any
// monitor, 1 when none is larger, and rounded down; each monitor's device
// pixels count on from there. So no two device pixels share coordinates, and
// where every monitor's picture is its layout size, coordinates are the
// layout's, as X11 shows them.
std::vector<win32::POINT> device_origins(const std::vector<CastMonitor>& monitors, win32::POINT primary);

// From the newest report of any stream, each stream's monitor at the given
// top-left; false before the first. Near the edge between two monitors both
// may report the pointer, one of them beyond its own picture (the sprite
// still overlaps it): a report within its stream's picture goes first.
// Pictures of unknown size (0) hold every report.
bool pointer_position(const std::vector<CursorReport>& reports, const std::vector<win32::POINT>& origins,
                      const std::vector<PictureSize>& pictures, win32::POINT* point);

// The screen as the newest pictures show it, each monitor's at its top-left
// from the primary monitor's. Like the screen itself, every read sees what is
// shown at that moment. Where no monitor has a picture a pixel is unreadable
// and a copy is black, as off the X11 root.
class CastContext : public gdi::ScreenContext {
public:
    CastContext(std::shared_ptr<const Pictures> pictures, std::vector<win32::POINT> origins);

    DevivRef pixel(int32_t x, int32_t y) override;
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    std::shared_ptr<const Pictures> m_pictures;
    std::vector<win32::POINT> m_origins;
};

}  // namespace portal
