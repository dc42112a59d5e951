// deviv's windows are X11 windows under KWin's Xwayland, placed and stacked
// by KWin as its window manager, as on an X11 desktop.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "kde_fixture.h"

using namespace kde_test;

namespace {

class KdeWindows : public KdePicker {};

TEST_F(KdeWindows, PickerIsCentredWithItsFrameAndTheMagnifierStaysAboveAFocusedWindow) {
    expect_caption_and_fixed_client_size();
    EXPECT_GT(desktop_->frame_extents(window_).value_or(Margins{}).top, 0) << "KWin drew no title bar";
    expect_placed_on_primary_monitor(true);

    const Point place = companion_place();
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    expect_at(magnifier, place);
    expect_kept_above(magnifier);
    ASSERT_NO_FATAL_FAILURE(expect_above_a_focused_window(magnifier, place));
    EXPECT_TRUE(wait_until([&] { return stacked({focus_->id(), magnifier}); }))
        << "the focused window is not below the magnifier; " << describe_stacking();
}

}  // namespace
