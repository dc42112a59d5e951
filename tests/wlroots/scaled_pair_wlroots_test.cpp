// deviv on sway with two outputs, one at scale 2: every device pixel can be
// picked, and its colour is exact, on either output and at their edges; the
// magnifier shows both outputs' device pixels side by side.
#include "wlroots_fixture.h"

namespace wlroots_test {
namespace {

using WlrootsScaledPair = WlrootsPicker;

Rgb colour_of(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// The screen in the program's coordinates: the layout enlarged by the
// largest scale, 2, so the unscaled output starts at 1920; black off both.
Rgb screen_at(int x, int y) {
    if (x >= 0 && x < 1920 && y >= 0 && y < 1080) return colour_of(wayland_pattern::device_rgb(0, x, y));
    if (x >= 1920 && x < 1920 + 1024 && y >= 0 && y < 768)
        return colour_of(wayland_pattern::device_rgb(1, x - 1920, y));
    return kBlack;
}

struct DevicePixel {
    int output;  // as the compositor announced them: 0 the scaled one
    int x, y;
};

// Odd device pixels, which no whole layout unit names on the scaled output,
// and the outputs' corners where they meet.
constexpr DevicePixel kPixels[] = {
    {0, 1001, 601}, {0, 1, 1}, {0, 1919, 0}, {0, 1919, 1079}, {1, 0, 0}, {1, 511, 383}, {1, 1023, 767},
};

TEST_F(WlrootsScaledPair, SwatchAndSpaceTakeEachDevicePixel) {
    for (const DevicePixel& p : kPixels) {
        SCOPED_TRACE(::testing::Message() << "device pixel " << p.x << "," << p.y << " of output " << p.output);
        const Rgb colour = colour_of(wayland_pattern::device_rgb(p.output, p.x, p.y));
        wayland().move_to_device_pixel(p.output, p.x, p.y);
        ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }))
            << "the swatch shows " << describe(swatch()) << ", not " << colour;
        ASSERT_NO_FATAL_FAILURE(type_key("space"));
        expect_clipboard(hex_of(colour));
    }
}

// Across the edge where the outputs meet, from either side of it.
TEST_F(WlrootsScaledPair, MagnifierShowsBothOutputsAcrossTheirEdge) {
    wayland().move_to_device_pixel(0, 1001, 601);
    ASSERT_TRUE(wait_until([&] { return swatch_shows(screen_at(1001, 601)); })) << "no pick runs";
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    for (const DevicePixel& p : {DevicePixel{0, 1917, 500}, DevicePixel{1, 2, 500}}) {
        const Point at{p.output * 1920 + p.x, p.y};
        SCOPED_TRACE("pointer at " + print(at));
        wayland().move_to_device_pixel(p.output, p.x, p.y);
        expect_magnifier_picture(magnifier, at, screen_at);
    }
}

}  // namespace
}  // namespace wlroots_test
