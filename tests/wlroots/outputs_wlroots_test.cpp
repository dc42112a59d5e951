// deviv on sway while outputs come and go during a pick: one that comes gets
// an overlay and its pixels are read; one that goes takes its overlay with it
// and the pick goes on over the others. sway 1.7 unplugs no headless output,
// so the one made goes by being disabled, and comes back enabled.
#include "wlroots_fixture.h"

namespace wlroots_test {
namespace {

using WlrootsOutputs = WlrootsPicker;

// The new output's background (swaybg), right of the first output.
constexpr Rgb kBackground{0x20, 0x50, 0xA0};
constexpr const char* kBackgroundHex = "2050A0";
constexpr Point kOnNewOutput{1024 + 100, 100};

TEST_F(WlrootsOutputs, OverlayComesWithAnOutputAndGoesWithIt) {
    ASSERT_NO_FATAL_FAILURE(hover({125, 65}));
    ASSERT_TRUE(sway_command("create_output"));
    ASSERT_TRUE(sway_command("output HEADLESS-2 resolution 640x480 position 1024 0 bg #2050A0 solid_color"));

    // The pointer driver learns of the output as the program does: over it
    // at last, the swatch shows what it shows.
    const auto reads_new_output = [&] {
        try {
            desktop_->move_pointer(kOnNewOutput);
        } catch (const std::exception&) {
            return false;
        }
        return swatch_shows(kBackground);
    };
    ASSERT_TRUE(wait_until(reads_new_output)) << "the swatch never took the new output's background; it shows "
                                              << describe(swatch()) << "; see " << artefact("deviv.log");
    ASSERT_NO_FATAL_FAILURE(type_key("space"));
    expect_clipboard(kBackgroundHex);

    // Gone under the pointer.
    ASSERT_TRUE(sway_command("output HEADLESS-2 disable"));
    ASSERT_NO_FATAL_FAILURE(hover({301, 201}));
    ASSERT_NO_FATAL_FAILURE(type_key("space"));
    expect_clipboard(hex_of(pattern_colour({301, 201})));

    // And back.
    ASSERT_TRUE(sway_command("output HEADLESS-2 enable"));
    ASSERT_TRUE(wait_until(reads_new_output)) << "the swatch never took the output back; it shows "
                                              << describe(swatch());
    ASSERT_NO_FATAL_FAILURE(type_key("space"));
    expect_clipboard(kBackgroundHex);
    EXPECT_TRUE(program_->running()) << "the program ended";
}

}  // namespace
}  // namespace wlroots_test
