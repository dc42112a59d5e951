/*
 * Maps a pointer place on an overlay, in layout units with fractions, to one device pixel of its
 * output.
 */
#include "platform/win32/wlroots/device_pixel.h"

#include <algorithm>
#include <cmath>

namespace wlroots {

int32_t device_pixel(double coordinate, int32_t device_size, int32_t layout_size) {
    if (device_size <= 0 || layout_size <= 0) return 0;
    const double pixel = std::floor(coordinate * device_size / layout_size);
    // A place below zero gives 0, and the far edge gives the last pixel: 1920 at scale 1 floors to
    // 1920 and is clamped to 1919.
    return static_cast<int32_t>(std::clamp(pixel, 0.0, static_cast<double>(device_size - 1)));
}

}  // namespace wlroots
