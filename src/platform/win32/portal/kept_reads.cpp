/*
 * Decides whether new pictures changed what the program last read. Each stream's redrawn regions
 * are moved by that stream's origin into screen coordinates and tested against the kept pixel and
 * the kept area; only a read that overlaps a redraw is read again from the screen and compared.
 * Redrawn::add merges reports that pile up between looks.
 */
#include "platform/win32/portal/kept_reads.h"

namespace portal {
namespace {

// More regions than this since the last look count as redrawn anywhere.
constexpr std::size_t kRegions = 64;

// Half-open rectangles: {0,0,10,10} and {10,0,5,5} give 0 < 15 but 10 < 10 fails, so touching
// edges do not overlap, and an empty rectangle overlaps nothing.
bool overlap(const Region& a, const Region& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether any stream was redrawn over the rectangle, in the screen's coordinates.
bool redrawn_over(const Region& read, const std::vector<Redrawn>& redrawn, const std::vector<win32::POINT>& origins) {
    // Only streams with both a report and an origin are looked at; any extra entries in either
    // vector are ignored.
    for (std::size_t i = 0; i < redrawn.size() && i < origins.size(); ++i) {
        if (redrawn[i].anywhere) return true;
        for (const Region& r : redrawn[i].regions)
            if (overlap(read, {origins[i].x + r.x, origins[i].y + r.y, r.width, r.height})) return true;
    }
    return false;
}

bool same(const gdi::Raster& a, const gdi::Raster& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

}  // namespace

void Redrawn::add(const Redrawn& later) {
    // Example: 40 regions then 30 more make 70, above 64, so anywhere is set and the list cleared;
    // once anywhere, later regions are never kept.
    anywhere = anywhere || later.anywhere || regions.size() + later.regions.size() > kRegions;
    if (anywhere)
        regions.clear();
    else
        regions.insert(regions.end(), later.regions.begin(), later.regions.end());
}

void KeptReads::note_pixel(int32_t x, int32_t y, DevivRef colour) { m_pixel = Pixel{x, y, colour}; }

void KeptReads::note_area(int32_t x, int32_t y, const gdi::Raster& pixels) { m_area = Area{x, y, pixels}; }

bool KeptReads::changed(const std::vector<Redrawn>& redrawn, const std::vector<win32::POINT>& origins,
                        gdi::ScreenContext& screen) {
    bool changed = false;
    if (m_pixel && redrawn_over({m_pixel->x, m_pixel->y, 1, 1}, redrawn, origins)) {
        const DevivRef now = screen.pixel(m_pixel->x, m_pixel->y);
        changed = now != m_pixel->colour;
        // The new colour is kept even when equal, so the next look compares against the latest
        // read.
        m_pixel->colour = now;
    }
    if (m_area && redrawn_over({m_area->x, m_area->y, m_area->pixels.width(), m_area->pixels.height()}, redrawn,
                               origins)) {
        gdi::Raster now = screen.read(m_area->x, m_area->y, m_area->pixels.width(), m_area->pixels.height());
        // The new read is compared before `changed` is looked at, so the area is compared and kept
        // even when the pixel already changed.
        changed = !same(now, m_area->pixels) || changed;
        m_area->pixels = std::move(now);
    }
    return changed;
}

}  // namespace portal
