// The pointer rests while the screen under it changes: the program learns of
// it from the X server (it keeps what it read until told otherwise), so the
// swatch and the magnifier follow each change without a move.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <memory>

#include "companion_checks.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

constexpr Point kPointer{300, 200};  // clear of the picker and the magnifier

class Depth24StillPointer : public Companions {
protected:
    void TearDown() override {
        canvas_.reset();
        run_command({"xsetroot", "-def"}, desktop_->name(), 10s);
        Companions::TearDown();
    }

    // The swatch and the magnifier's picture with the pointer still where it is.
    void expect_shown_at_rest(::Window magnifier, const Rgb& under_pointer, const std::function<Rgb(int, int)>& shows) {
        ASSERT_TRUE(wait_until([&] { return swatch_shows(under_pointer); }))
            << "the swatch did not take " << under_pointer << "; it shows " << describe(swatch());
        expect_magnifier_picture(magnifier, kPointer, shows);
    }

    std::unique_ptr<Canvas> canvas_;
};

TEST_F(Depth24StillPointer, SwatchAndMagnifierFollowChangesUnderAStillPointer) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    constexpr Rgb kGreen{0x3C, 0xB4, 0x71};
    ASSERT_EQ(run_command({"xsetroot", "-solid", "#3CB471"}, desktop_->name(), 10s).exit_status, 0);
    desktop_->move_pointer(kPointer);
    ASSERT_NO_FATAL_FAILURE(expect_shown_at_rest(magnifier, kGreen, [&](int, int) { return kGreen; }));

    SCOPED_TRACE("the root's colour changes");
    ASSERT_EQ(run_command({"xsetroot", "-solid", "#123456"}, desktop_->name(), 10s).exit_status, 0);
    expect_shown_at_rest(magnifier, kNavy, [](int, int) { return kNavy; });

    SCOPED_TRACE("a window maps under the pointer");
    const Rect canvas{kPointer.x - 30, kPointer.y - 20, 61, 41};
    ASSERT_NO_THROW(canvas_ = std::make_unique<Canvas>(*desktop_, canvas, desktop_->pixel_of(kRed)));
    expect_shown_at_rest(magnifier, kRed, [&](int x, int y) { return canvas.contains({x, y}) ? kRed : kNavy; });

    SCOPED_TRACE("the window redraws a few pixels, the pointer's among them");
    const Rect drawn{kPointer.x - 1, kPointer.y, 3, 2};
    ASSERT_NO_THROW(canvas_->draw(drawn, desktop_->pixel_of(kWhite)));
    expect_shown_at_rest(magnifier, kWhite, [&](int x, int y) { return drawn.contains({x, y}) ? kWhite : kRed; });

    SCOPED_TRACE("Space, the pointer still");
    tap_key(*desktop_, XK_space);
    expect_clipboard("FFFFFF");
    expect_text_box_shows_copy_of(kWhite);
}

}  // namespace
