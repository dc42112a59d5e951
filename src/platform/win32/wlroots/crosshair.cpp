/*
 * Builds the crosshair image pixel by pixel, row after row.
 */
#include "platform/win32/wlroots/crosshair.h"

#include <cstdlib>

namespace wlroots {

// Black arms in a white outline, seen on any colour.
std::vector<uint32_t> crosshair_pixels() {
    // Premultiplied, so an all-zero pixel is fully transparent.
    constexpr uint32_t kClear = 0, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(kCrosshairSize) * kCrosshairSize);
    for (int32_t y = 0; y < kCrosshairSize; ++y) {
        for (int32_t x = 0; x < kCrosshairSize; ++x) {
            const int32_t across = std::abs(x - kCrosshairHotSpot), down = std::abs(y - kCrosshairHotSpot);
            const bool centre = across <= kCrosshairClear && down <= kCrosshairClear;
            // With size 31 and hot spot 15: (15,25) has across 0 and down 10, so it is black.
            // (16,25) is a white outline. (15,20) has down 5, so it lies in the clear centre.
            const bool arm = across <= 1 || down <= 1;
            if (centre || !arm)
                pixels.push_back(kClear);
            else
                pixels.push_back(across == 0 || down == 0 ? kBlack : kWhite);
        }
    }
    return pixels;
}

}  // namespace wlroots
