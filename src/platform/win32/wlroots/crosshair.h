// The pointer's image during a pick. With a software cursor (pixman, or any
// output without a cursor plane) the compositor paints the pointer into the
// very pixels screencopy hands out, whatever it is asked: an arrow's tip
// would be read instead of the screen under it. A crosshair whose centre is
// clear leaves the pixel under the pointer and its neighbours as the screen
// shows them: as far as the magnifier looks, five pixels to either side and
// two above and below.
#pragma once

#include <cstdint>
#include <vector>

namespace wlroots {

inline constexpr int32_t kCrosshairClear = 6;  // pixels clear on each side of the hot spot
inline constexpr int32_t kCrosshairArm = 9;
inline constexpr int32_t kCrosshairSize = 2 * (kCrosshairClear + kCrosshairArm) + 1;
inline constexpr int32_t kCrosshairHotSpot = kCrosshairSize / 2;

// kCrosshairSize squared pixels, row by row, as wl_shm's ARGB8888 (premultiplied).
std::vector<uint32_t> crosshair_pixels();

}  // namespace wlroots
