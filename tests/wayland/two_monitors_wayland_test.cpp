// The built picker on a headless Wayland desktop with two 1024x768 monitors
// side by side, the right one primary (session.sh --two-monitors): the left
// one lies at negative X measured from the primary, and both are cast.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "wayland_fixture.h"

#include <X11/keysym.h>

using namespace wayland_test;

namespace {

constexpr Rect kPrimaryMonitor{1024, 0, 1024, 768};

class WaylandTwoMonitors : public WaylandPicker {
protected:
    void SetUp() override {
        WaylandPicker::SetUp();
        if (HasFatalFailure()) return;
        const Rect primary = desktop_->primary_monitor();
        ASSERT_TRUE(primary.x == kPrimaryMonitor.x && primary.y == kPrimaryMonitor.y &&
                    primary.width == kPrimaryMonitor.width && primary.height == kPrimaryMonitor.height)
            << "the primary monitor is " << primary.width << "x" << primary.height << " at " << print({primary.x, primary.y});
        ASSERT_EQ(desktop_->width(), 2048);
    }
};

// The position readout as the program on X11 draws it for the same points:
// 12 pixels either side of the primary's left edge, and the far left.
TEST_F(WaylandTwoMonitors, LeftMonitorReadsAtNegativeXWithItsOwnColours) {
    const std::vector<Point> points{{kPrimaryMonitor.x - 12, 300}, {kPrimaryMonitor.x + 12, 300}, {3, 150}};
    const Reference reference = reference_readouts(points);
    ASSERT_FALSE(HasFailure()) << "no reference to compare with";
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    for (std::size_t i = 0; i < points.size(); ++i)
        expect_position_row(points[i], reference.position_rows[i], "position" + std::to_string(i));

    const Point samples[] = {
        {65, 65},                            // the navy block, on the left monitor
        {300, 200},                          // the left monitor's gradient
        {kPrimaryMonitor.x - 1, 600},        // either side of the edge between them
        {kPrimaryMonitor.x, 600},
        {kPrimaryMonitor.x + 476, 100},      // the primary, above the picker
        {2047, 767},                         // the primary's far corner
    };
    for (const Point& at : samples) {
        SCOPED_TRACE("pointer at " + print(at));
        ASSERT_NO_FATAL_FAILURE(hover(at));
        ASSERT_NO_FATAL_FAILURE(press_space());
        expect_clipboard(hex_of(pattern_colour(at)));
    }
}

TEST_F(WaylandTwoMonitors, MagnifierAcrossTheEdgeBetweenTheMonitorsShowsBothSides) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    const Point pointers[] = {
        {kPrimaryMonitor.x + 2, 300},  // the left monitor's last columns on the left of the picture
        {kPrimaryMonitor.x - 3, 300},  // the primary's first columns on the right
        {0, 400},                      // the desktop's left edge
        {2047, 400},                   // and its right edge
    };
    for (const Point& pointer : pointers) {
        SCOPED_TRACE("pointer at " + print(pointer));
        expect_magnifier_shows_pattern_around(magnifier, pointer);
    }
}

}  // namespace
