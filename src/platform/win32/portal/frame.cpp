#include "platform/win32/portal/frame.h"

#include <spa/param/video/raw.h>

namespace portal {
namespace {

struct Layout {
    spa_video_format format;
    PixelLayout layout;
};

// The 32-bit formats compositors cast in; the name gives the bytes' order in memory.
constexpr Layout kLayouts[] = {
    {SPA_VIDEO_FORMAT_BGRx, {2, 1, 0}}, {SPA_VIDEO_FORMAT_BGRA, {2, 1, 0}},
    {SPA_VIDEO_FORMAT_RGBx, {0, 1, 2}}, {SPA_VIDEO_FORMAT_RGBA, {0, 1, 2}},
    {SPA_VIDEO_FORMAT_xRGB, {1, 2, 3}}, {SPA_VIDEO_FORMAT_ARGB, {1, 2, 3}},
    {SPA_VIDEO_FORMAT_xBGR, {3, 2, 1}}, {SPA_VIDEO_FORMAT_ABGR, {3, 2, 1}},
};

}  // namespace

std::optional<PixelLayout> pixel_layout(uint32_t spa_video_format) {
    for (const Layout& entry : kLayouts)
        if (entry.format == spa_video_format) return entry.layout;
    return std::nullopt;
}

std::optional<Frame> frame_in(uint32_t maxsize, const Chunk& chunk, int32_t width, int32_t height,
                              PixelLayout layout) {
    const int32_t stride = chunk.stride != 0 ? chunk.stride : 4 * width;
    if (width <= 0 || height <= 0 || stride < 4 * width) return std::nullopt;
    // The last row ends without its padding. Every row must lie within the
    // bytes the chunk says hold the picture, and within the memory PipeWire
    // has for it.
    const uint64_t rows =
        static_cast<uint64_t>(stride) * static_cast<uint64_t>(height - 1) + 4 * static_cast<uint64_t>(width);
    if (rows > chunk.size || chunk.offset + rows > maxsize) return std::nullopt;
    return Frame{width, height, stride, chunk.offset, layout};
}

}  // namespace portal
