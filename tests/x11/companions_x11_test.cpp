// The magnifier and the help window, opened from the picker on a real X server
// with openbox: where they appear, what they show, and how they come and go.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "companion_checks.h"

using namespace x11test;

namespace {

class Depth24Companions : public Companions {};

TEST_F(Depth24Companions, StripShowsTheMagnifierBorderlessAndOnTopUnderThePicker) {
    const Point place = companion_place();
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    expect_at(magnifier, place);
    expect_kept_above(magnifier);

    expect_above_a_focused_window(magnifier, place);
}

// Every pixel of the picture: the enlarged screen, the grid, the marker and the
// border. Near a corner part of the source lies off the screen.
TEST_F(Depth24Companions, MagnifierEnlargesTheTenTimesElevenByFivePixelsAroundThePointer) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));

    const Point pointers[] = {
        {300, 120},                                          // clear of both windows
        {2, 1},                                              // 3 columns and a row off the top-left
        {desktop_->width() - 3, desktop_->height() - 2},  // 3 columns and 1 row off the bottom-right
    };
    for (const Point& pointer : pointers) {
        SCOPED_TRACE("pointer at " + print(pointer));
        ASSERT_NO_FATAL_FAILURE(expect_magnified_around(magnifier, pointer));
    }
}

// Each control of the strip toggles; hidden, the magnifier stays hidden while
// its place on top is renewed, and comes back where it was.
TEST_F(Depth24Companions, AnyStripControlHidesOrShowsTheMagnifierAndHiddenItStaysUnmapped) {
    const Point place = companion_place();
    toggle_with_each_strip_control([&](::Window magnifier) {
        expect_at(magnifier, place);
        expect_kept_above(magnifier);
    });
}

TEST_F(Depth24Companions, QuestionMarkShowsTheHelpSentenceUnderThePicker) {
    const Point place = companion_place();
    click(kHelpBox);
    ::Window help = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
    expect_at(help, place);

    // The whole client area once the sentence is drawn.
    const Point origin = desktop_->origin_on_root(help);
    Capture window;
    Capture label;
    const auto read = [&] {
        window = desktop_->read({origin.x, origin.y, kCompanionWidth, kCompanionHeight});
        label = desktop_->read({origin.x + kHelpLabel.x, origin.y + kHelpLabel.y, kHelpLabel.width,
                                kHelpLabel.height});
    };
    EXPECT_TRUE(wait_until([&] {
        read();
        return dark_bands(label).size() >= 3;
    })) << "no three lines of text in the label; it holds " << describe(label);
    save_screenshot(desktop_->name(), artefact("help.png"));

    // Black on the button face, and nothing else in the label.
    EXPECT_EQ(label.count([](const Rgb& c) { return c == kBlack || c == kButtonFace; }), label.pixels.size())
        << describe(label);
    EXPECT_GT(label.count([](const Rgb& c) { return c == kBlack; }), 0u);

    // Each line centred across the label, give or take a glyph's side bearing.
    for (const Band& band : dark_bands(label)) {
        const int left_margin = band.left, right_margin = kHelpLabel.width - 1 - band.right;
        EXPECT_LE(std::abs(left_margin - right_margin), 3)
            << "the line in rows " << band.top << "-" << band.bottom << " spans columns " << band.left << "-"
            << band.right << " of " << kHelpLabel.width;
    }

    // No ink outside the label: the frame's etched edge is grey and white.
    std::size_t stray = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if (!inside(kHelpLabel, x, y) && is_dark(window.at(x, y)))
                ++stray;
    EXPECT_EQ(stray, 0u) << "dark pixels outside the label; the window holds " << describe(window);
}

TEST_F(Depth24Companions, ClosedMagnifierComesBackUnderThePickersNewPlace) {
    ASSERT_NO_FATAL_FAILURE(expect_reloaded_under_moved_picker(kMagnifier));
    ::Window magnifier = desktop_->find_client(kMagnifier.caption);
    expect_kept_above(magnifier);
    // Loaded afresh, it draws again.
    expect_magnified_around(magnifier, {800, 600});
}

TEST_F(Depth24Companions, ClosedHelpComesBackUnderThePickersNewPlace) {
    expect_reloaded_under_moved_picker(kHelp);
}

TEST_F(Depth24Companions, MagnifierKeepsItsPlaceWhenThePickerMoves) {
    expect_place_kept_when_picker_moves(kMagnifier);
}

TEST_F(Depth24Companions, HelpKeepsItsPlaceWhenThePickerMoves) { expect_place_kept_when_picker_moves(kHelp); }

}  // namespace
