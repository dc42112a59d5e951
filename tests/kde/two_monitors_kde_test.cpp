// Two monitors side by side under KWin, the left one primary: KDE's portal
// backend casts each in a stream of its own that says its size and not its
// place, and the position readout must still follow the pointer onto the
// right one as on X11.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "kde_fixture.h"

using namespace kde_test;

namespace {

class KdeTwoMonitors : public KdePicker {};

TEST_F(KdeTwoMonitors, PositionFollowsThePointerOntoTheRightMonitor) {
    ::Display* display = desktop_->display();
    ASSERT_EQ(DisplayWidth(display, DefaultScreen(display)), 2048) << "Xwayland does not show two monitors";
    const Rect primary = desktop_->primary_monitor();
    ASSERT_TRUE(primary.x == 0 && primary.width == 1024) << "the primary monitor is not the left one";
    expect_positions_as_on_x11({
        {1100, 100},  // the right monitor
        {2040, 760},
        {300, 220},   // the native window on the left one
        {1023, 400},  // either side of the edge
        {1024, 400},
    });
}

}  // namespace
