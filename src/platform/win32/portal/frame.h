// One monitor's picture as the compositor cast it, how its bytes are colours,
// and where in a buffer it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/devivref.h"

namespace portal {

// Where red, green and blue lie among a pixel's four bytes, in memory order.
struct PixelLayout {
    uint8_t red, green, blue;
};

// How a pixel's bytes are laid out in a format PipeWire names (an
// spa_video_format); nothing for formats other than the 32-bit RGB ones.
std::optional<PixelLayout> pixel_layout(uint32_t spa_video_format);

// Pixels in memory that someone else owns: a buffer PipeWire lent us, or a
// copy of one.
struct Frame {
    int32_t width = 0, height = 0;
    int32_t stride = 0;  // bytes from one row to the next
    PixelLayout layout{};
    const uint8_t* pixels = nullptr;

    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Unchecked: the caller has clipped.
    DevivRef at(int32_t x, int32_t y) const {
        const uint8_t* pixel = pixels + static_cast<std::ptrdiff_t>(y) * stride + 4 * static_cast<std::ptrdiff_t>(x);
        return rgb(pixel[layout.red], pixel[layout.green], pixel[layout.blue]);
    }
};

// Where the compositor says a buffer's picture lies, as it said it once:
// it may write its own copy while we read.
struct Chunk {
    uint32_t offset = 0;  // from the start of the mapped memory
    uint32_t size = 0;    // bytes from there that hold the picture
    int32_t stride = 0;   // 0: rows are packed
};

// The picture of width x height pixels in a buffer's mapped memory of
// maxsize bytes, where the chunk puts it; nothing when its rows would reach
// outside the memory.
std::optional<Frame> frame_in(const uint8_t* data, uint32_t maxsize, const Chunk& chunk, int32_t width, int32_t height,
                              PixelLayout layout);

// The frame's pixels copied into `pixels`, rows packed; the copy as a frame.
Frame copy_of(const Frame& frame, std::vector<uint8_t>& pixels);

}  // namespace portal
