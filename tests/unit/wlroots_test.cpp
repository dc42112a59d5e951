// The wlroots pick's plain parts: where the pointer's place on an overlay
// lies in device pixels, and the crosshair that leaves them visible.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/wlroots/crosshair.h"
#include "platform/win32/wlroots/device_pixel.h"

using namespace wlroots;

namespace {

struct Place {
    double coordinate;
    int32_t device_size, layout_size;
    int32_t pixel;
};

// Scale 1, 2 and 1.5 (a 1920-pixel output laid out 1280 wide), with the
// fractions a pointer reports and both edges.
constexpr Place kPlaces[] = {
    {0.0, 1024, 1024, 0},     {1023.75, 1024, 1024, 1023}, {1024.0, 1024, 1024, 1023}, {500.0, 1920, 960, 1000},
    {500.5, 1920, 960, 1001}, {500.49, 1920, 960, 1000},   {959.99, 1920, 960, 1919},  {0.25, 1920, 1280, 0},
    {0.7, 1920, 1280, 1},     {853.34, 1920, 1280, 1280},  {-0.5, 1024, 1024, 0},
};

TEST(WlrootsDevicePixel, IsTheFlooredPlaceTimesTheScaleWithinTheOutput) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(::testing::Message() << place.coordinate << " on " << place.layout_size << " units of "
                                          << place.device_size << " pixels");
        EXPECT_EQ(device_pixel(place.coordinate, place.device_size, place.layout_size), place.pixel);
    }
}

// Every device pixel of a scale-2 output is named by some place.
TEST(WlrootsDevicePixel, NamesEveryPixelOfAScaledOutput) {
    for (int32_t pixel = 0; pixel < 1920; ++pixel) EXPECT_EQ(device_pixel((pixel + 0.5) / 2, 1920, 960), pixel);
}

// The pixels the magnifier shows around the hot spot, five to either side
// and two above and below, are clear, so a cursor painted into the screen's
// pixels leaves them to be read; the arms are opaque around that.
TEST(WlrootsCrosshair, LeavesTheHotSpotAndItsNeighboursClear) {
    const std::vector<uint32_t> pixels = crosshair_pixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kCrosshairSize) * kCrosshairSize);
    for (int32_t y = 0; y < kCrosshairSize; ++y)
        for (int32_t x = 0; x < kCrosshairSize; ++x) {
            const uint32_t alpha =
                pixels[static_cast<std::size_t>(y) * kCrosshairSize + static_cast<std::size_t>(x)] >> 24;
            const int32_t across = std::abs(x - kCrosshairHotSpot), down = std::abs(y - kCrosshairHotSpot);
            if (across <= 5 && down <= 2) {
                EXPECT_EQ(alpha, 0u) << "at " << x << "," << y;
            } else if ((across == 0 || down == 0) && (across > kCrosshairClear || down > kCrosshairClear)) {
                EXPECT_EQ(alpha, 0xFFu) << "at " << x << "," << y;
            }
        }
}

}  // namespace
