// One monitor's picture as the compositor cast it: how its bytes are colours,
// and where in a buffer it lies.
#pragma once

#include <cstdint>
#include <optional>

namespace portal {

// Where red, green and blue lie among a pixel's four bytes, in memory order.
struct PixelLayout {
    uint8_t red, green, blue;
};

// How a pixel's bytes are laid out in a format PipeWire names (an
// spa_video_format); nothing for formats other than the 32-bit RGB ones.
std::optional<PixelLayout> pixel_layout(uint32_t spa_video_format);

// A rectangle of a stream's picture, in its pixels.
struct Region {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A picture in a buffer's memory: its size, and where its rows lie.
struct Frame {
    int32_t width = 0, height = 0;
    int32_t stride = 0;   // bytes from one row to the next
    uint32_t offset = 0;  // of its first pixel, from the start of the memory
    PixelLayout layout{};
};

// Where the compositor says a buffer's picture lies, as it said it once:
// it may write its own copy while we read.
struct Chunk {
    uint32_t offset = 0;  // from the start of the buffer's memory
    uint32_t size = 0;    // bytes from there that hold the picture
    int32_t stride = 0;   // 0: rows are packed
};

// The picture of width x height pixels in a buffer's memory of maxsize
// bytes, where the chunk puts it; nothing when its rows would reach outside
// the memory.
std::optional<Frame> frame_in(uint32_t maxsize, const Chunk& chunk, int32_t width, int32_t height,
                              PixelLayout layout);

}  // namespace portal
