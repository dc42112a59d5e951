// A rectangle of pixels, row by row, each a DevivRef (0x00BBGGRR).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/devivref.h"

namespace gdi {

// A rectangle by its edges, right and bottom excluded.
struct Edges {
    int32_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// The part of the rectangle at (x, y) that lies within [0, width) x [0, height).
inline Edges clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t bound_width, int32_t bound_height) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + width, bound_width), std::min(y + height, bound_height)};
}

class Raster {
public:
    Raster() = default;
    Raster(int32_t width, int32_t height, DevivRef fill = 0)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Unchecked: the caller has clipped.
    DevivRef at(int32_t x, int32_t y) const { return m_pixels[index(x, y)]; }
    void set(int32_t x, int32_t y, DevivRef colour) { m_pixels[index(x, y)] = colour; }

    // Row after row, each DevivRef's bytes red, green, blue, zero in memory order.
    const DevivRef* pixels() const { return m_pixels.data(); }

    void fill(DevivRef colour) { m_pixels.assign(m_pixels.size(), colour); }

    bool operator==(const Raster&) const = default;

    // The rectangle at (x, y) as a raster of its own; what lies outside is black.
    Raster copy(int32_t x, int32_t y, int32_t width, int32_t height) const {
        Raster out(width, height);
        const Edges inside = clip(x, y, width, height, m_width, m_height);
        for (int32_t row = inside.top; row < inside.bottom; ++row)
            for (int32_t column = inside.left; column < inside.right; ++column)
                out.set(column - x, row - y, at(column, row));
        return out;
    }

private:
    std::size_t index(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int32_t m_width = 0, m_height = 0;
    std::vector<DevivRef> m_pixels;
};

}  // namespace gdi
