// deviv on sway with two outputs, one at scale 2: every device pixel can be
// picked, and its colour is exact, on either output and at their edges.
#include "wlroots_fixture.h"

namespace wlroots_test {
namespace {

using WlrootsScaledPair = WlrootsPicker;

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
        const uint32_t rgb = wayland_pattern::device_rgb(p.output, p.x, p.y);
        const Rgb colour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
        wayland().move_to_device_pixel(p.output, p.x, p.y);
        ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }))
            << "the swatch shows " << describe(swatch()) << ", not " << colour;
        ASSERT_NO_FATAL_FAILURE(type_key("space"));
        expect_clipboard(hex_of(colour));
    }
}

}  // namespace
}  // namespace wlroots_test
