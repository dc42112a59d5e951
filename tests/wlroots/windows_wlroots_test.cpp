// deviv's windows on sway, opened as a user opens them: each stands where the
// program put it, at its size, and the magnifier above the others, without
// a line of sway's configuration.
#include "wlroots_fixture.h"

namespace wlroots_test {
namespace {

using WlrootsWindows = WlrootsPicker;

std::string print(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

TEST_F(WlrootsWindows, StandWhereTheProgramPutsThemWithTheMagnifierOnTop) {
    // sway hides floating windows behind a full-screen one.
    ASSERT_TRUE(sway_command("[title=\"deviv test pattern\"] fullscreen disable"));
    ASSERT_NO_FATAL_FAILURE(expect_placed_on_primary_monitor(false));
    const Rect picker{client_origin().x, client_origin().y, kClientWidth, kClientHeight};
    std::optional<SwayWindow> shown;
    EXPECT_TRUE(wait_until([&] {
        shown = sway_window(window_);
        return shown && shown->visible && print(shown->rect) == print(picker);
    })) << "sway shows the picker at " << (shown ? print(shown->rect) : "no place") << ", not " << print(picker);
    EXPECT_EQ(print({client_origin().x, client_origin().y, kClientWidth, kClientHeight}), print(picker))
        << "the picker left the program's place";

    // The overlay takes the clicks during a pick.
    ASSERT_NO_FATAL_FAILURE(type_key("Escape"));
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    click(kHelpBox);
    ::Window help = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));

    const Point place = companion_place();
    const Rect companion{place.x, place.y, kCompanionWidth, kCompanionHeight};
    expect_at(magnifier, place);
    EXPECT_TRUE(wait_until([&] {
        shown = sway_window(help);
        return shown && shown->visible && print(shown->rect) == print(companion);
    })) << "sway shows the help at " << (shown ? print(shown->rect) : "no place") << ", not " << print(companion);

    // On the screen the magnifier's every pixel is its own: neither the picker,
    // clicked last but one and raised by sway, nor the help, opened after it,
    // covers any of it (they overlap it: the help wholly, the picker's border
    // along its top).
    wayland().read_from({magnifier});
    Capture own, on_screen;
    EXPECT_TRUE(wait_until([&] {
        own = desktop_->read(companion);
        on_screen = screen(companion);
        return !own.pixels.empty() && on_screen.pixels == own.pixels;
    })) << "the screen shows " << describe(on_screen) << " where the magnifier draws " << describe(own);
}

}  // namespace
}  // namespace wlroots_test
