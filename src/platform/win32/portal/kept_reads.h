// What the program last read from the cast, and whether a new picture changed
// it. A monitor's new picture wakes the program only when the pixel it last
// read, or the square it last copied (the magnifier's), reads otherwise from
// it: a clock ticking elsewhere on the screen is no news to the program.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/gdi/objects.h"
#include "platform/win32/portal/frame.h"

namespace portal {

// What a stream's pictures redrew since it was last asked; nothing when no
// picture came.
struct Redrawn {
    bool anywhere = false;        // a picture that did not say where, or a new size
    std::vector<Region> regions;  // where the compositor said it redrew

    // What came later; too many regions to look through count as anywhere.
    void add(const Redrawn& later);
};

class KeptReads {
public:
    // In the screen's coordinates, as the program read them.
    void note_pixel(int32_t x, int32_t y, DevivRef colour);
    void note_area(int32_t x, int32_t y, const gdi::Raster& pixels);

    // Whether the screen reads otherwise now where it was last read. Reads
    // again only what lies where a stream was redrawn (each stream's pixels
    // at its origin), and keeps what it read.
    bool changed(const std::vector<Redrawn>& redrawn, const std::vector<win32::POINT>& origins,
                 gdi::ScreenContext& screen);

private:
    struct Pixel {
        int32_t x, y;
        DevivRef colour;
    };
    struct Area {
        int32_t x, y;
        gdi::Raster pixels;
    };
    std::optional<Pixel> m_pixel;
    std::optional<Area> m_area;
};

}  // namespace portal
