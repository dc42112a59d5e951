// What the native Wayland client (pattern_client) shows on every monitor, as
// a function of the compositor's global coordinates, so that a test knows the
// colour of any pixel without reading the screen.
//
// A few solid blocks of well-known colours on a gradient in which no two
// pixels of the desktop share a colour: a pixel read one place off shows.
// Nothing is pure white, which is also what an unreadable pixel copies as.
#pragma once

#include <cstdint>

namespace wayland_pattern {

struct Block {
    int x, y, width, height;  // global compositor coordinates
    uint32_t rgb;             // 0xRRGGBB
};

// Above and left of where the picker opens on a 1024-wide primary monitor.
inline constexpr Block kBlocks[] = {
    {40, 40, 50, 50, 0x123456},   // navy
    {100, 40, 50, 50, 0xFF0000},  // pure red
    {160, 40, 50, 50, 0x00FF00},  // pure green
    {220, 40, 50, 50, 0x0000FF},  // pure blue
    {280, 40, 50, 50, 0x000000},  // black
    {340, 40, 50, 50, 0x0C0B0A},  // small values, each byte its own
};

// The gradient: red the column and green the row within a 256-pixel tile,
// blue numbering the tile, for up to 8 tiles across and 3 down.
constexpr uint32_t gradient(int x, int y) {
    const uint32_t tile = static_cast<uint32_t>((x >> 8) * 3 + (y >> 8));
    return static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | (tile * 10 + 5);
}

// A block the client paints over the pattern when asked (SIGUSR1), and takes
// away at the next asking: a native window redrawing part of itself.
inline constexpr Block kRedrawn{400, 40, 50, 50, 0xA0522D};

constexpr bool inside(const Block& block, int x, int y) {
    return x >= block.x && x < block.x + block.width && y >= block.y && y < block.y + block.height;
}

constexpr uint32_t rgb_at(int x, int y, bool redrawn = false) {
    if (redrawn && inside(kRedrawn, x, y)) return kRedrawn.rgb;
    for (const Block& block : kBlocks)
        if (inside(block, x, y)) return block.rgb;
    return gradient(x, y);
}

// On the desktops of scaled monitors each monitor shows a picture of its own
// device pixels, the monitors numbered in the order the compositor announces
// them (mutter's: by connector name), wherever they lie: red the column and
// green the row within a 256-pixel tile, blue the monitor and the tile (up
// to 2048x2048 device pixels, three monitors), so that no two device pixels
// of the desktop share a colour, and none is black as off the screen.
constexpr uint32_t device_rgb(int monitor, int x, int y) {
    const uint32_t tile = static_cast<uint32_t>((x >> 8) * 8 + (y >> 8));
    return static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
           (1 + static_cast<uint32_t>(monitor) * 64 + tile);
}

}  // namespace wayland_pattern
