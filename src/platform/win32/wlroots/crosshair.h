// The pointer's image during a pick. With a software cursor (pixman, or any
// output without a cursor plane) the compositor paints the pointer into the
// very pixels screencopy hands out, whatever it is asked: an arrow's tip
// would be read instead of the screen under it. A crosshair whose centre,
// five by five pixels around the hot spot, is clear leaves the pixel under
// the pointer and its neighbours as the screen shows them.
#pragma once

#include <cstdint>
#include <vector>

namespace wlroots {

inline constexpr int32_t kCrosshairSize = 23;
inline constexpr int32_t kCrosshairHotSpot = kCrosshairSize / 2;
inline constexpr int32_t kCrosshairClear = 2;  // pixels clear on each side of the hot spot

// kCrosshairSize squared pixels, row by row, as wl_shm's ARGB8888 (premultiplied).
std::vector<uint32_t> crosshair_pixels();

}  // namespace wlroots
