// The picker and the magnifier on a real Xorg server with two monitors side
// by side: a 1280x720 one at the root's origin and the 1024x768 primary one
// right of it, so the root starts 1280 pixels left of the primary monitor.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion_checks.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

constexpr Rect kLeftMonitor{0, 0, 1280, 720};
constexpr Rect kPrimaryMonitor{1280, 0, 1024, 768};

class TwoMonitors : public Companions {
protected:
    void SetUp() override {
        Companions::SetUp();
        if (HasFatalFailure()) return;
        const Rect primary = desktop_->primary_monitor();
        ASSERT_TRUE(primary.x == kPrimaryMonitor.x && primary.y == kPrimaryMonitor.y &&
                    primary.width == kPrimaryMonitor.width && primary.height == kPrimaryMonitor.height)
            << "the server's primary monitor is " << primary.width << "x" << primary.height << " at "
            << print({primary.x, primary.y});
    }

    // The X readout once the program shows the pointer resting at the point.
    Capture x_readout_at(Point root_point) { return readout_at(root_point, kCursorX); }
};

TEST_F(TwoMonitors, PickerOpensCentredOnThePrimaryMonitor) { expect_placed_on_primary_monitor(true); }

// The X readout of a point 12 pixels left of the primary monitor is the one of
// the point 12 pixels right of its edge, with a minus sign before it: the
// digits, right-aligned, are the same pixels, and left of them lies one short
// dash where the positive readout has nothing.
TEST_F(TwoMonitors, OnTheLeftMonitorXIsNegativeAndTheColourIsReadThere) {
    const Capture positive = x_readout_at({kPrimaryMonitor.x + 12, 300});
    const Capture negative = x_readout_at({kPrimaryMonitor.x - 12, 300});
    ASSERT_EQ(positive.width, negative.width);

    int digits_left = positive.width;
    for (int x = 0; x < positive.width && digits_left == positive.width; ++x)
        for (int y = 0; y < positive.height; ++y)
            if (is_dark(positive.at(x, y))) digits_left = x;
    ASSERT_LT(digits_left, positive.width) << "no digits in the X readout: " << describe(positive);

    int dash_left = digits_left, dash_right = -1, dash_top = negative.height, dash_bottom = -1;
    for (int y = 0; y < negative.height; ++y)
        for (int x = 0; x < negative.width; ++x) {
            if (x >= digits_left) {
                EXPECT_EQ(negative.at(x, y), positive.at(x, y)) << "the digits differ at " << x << "," << y;
                continue;
            }
            if (!is_dark(negative.at(x, y))) continue;
            dash_left = std::min(dash_left, x);
            dash_right = std::max(dash_right, x);
            dash_top = std::min(dash_top, y);
            dash_bottom = std::max(dash_bottom, y);
        }
    ASSERT_GE(dash_right, 0) << "nothing before the digits: the readout is not negative; it holds "
                             << describe(negative);
    EXPECT_GE(dash_right - dash_left + 1, 2) << "the mark before the digits is not a dash";
    EXPECT_LE(dash_bottom - dash_top + 1, 2) << "the mark before the digits is not a dash";

    // The colour there, copied with Space.
    const Rect block{kLeftMonitor.x + 300, kLeftMonitor.y + 300, 50, 50};
    ASSERT_NO_FATAL_FAILURE(paint({{block, desktop_->pixel_of(kNavy)}}));
    ASSERT_NO_FATAL_FAILURE(hover(block, kNavy));
    tap_key(*desktop_, XK_space);
    expect_clipboard("123456");
    expect_text_box_shows_copy_of(kNavy);
}

// Loaded under the picker, measured from the primary monitor, and drawing the
// pixels of both monitors when the pointer is at the primary one's left edge.
TEST_F(TwoMonitors, MagnifierAcrossTheBoundaryShowsBothSides) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    expect_at(magnifier, companion_place());
    expect_magnified_around(magnifier, {kPrimaryMonitor.x + 2, 300});
}

// Monitors a client sets and deletes (RandR 1.5) on the primary output: the
// server tells only of the root's configuration, no RandR event. The position
// readout follows the primary monitor each one makes.
class TwoMonitorsUserDefined : public Companions {
protected:
    void after_stop() override {
        for (const char* name : {"half", "lower"}) run_command({"xrandr", "--delmonitor", name}, desktop_->name());
    }
};

TEST_F(TwoMonitorsUserDefined, ThePositionReadoutCountsFromThePrimaryMonitorTheyMake) {
    ASSERT_EQ(desktop_->primary_monitor().x, kPrimaryMonitor.x);
    // The position readout of a point 12,34 from the primary monitor's corner.
    const Capture before = readout_at({kPrimaryMonitor.x + 12, kPrimaryMonitor.y + 34}, kPositionRow);
    // Each moves the primary monitor's corner from where the one before left it.
    const struct {
        std::vector<std::string> xrandr;
        Point corner;
    } steps[] = {
        // The right half of the primary output, a primary monitor of its own.
        {{"--setmonitor", "*half", "512/135x768/203+1792+0", "DUMMY0"}, {1792, 0}},
        // Its lower half instead: a monitor on the same output replaces the one before.
        {{"--setmonitor", "*lower", "1024/271x384/101+1280+384", "DUMMY0"}, {1280, 384}},
        // Deleted, the output is the primary monitor again.
        {{"--delmonitor", "lower"}, {kPrimaryMonitor.x, kPrimaryMonitor.y}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.xrandr[0] + " " + step.xrandr[1]);
        std::vector<std::string> command{"xrandr"};
        command.insert(command.end(), step.xrandr.begin(), step.xrandr.end());
        ASSERT_EQ(run_command(command, desktop_->name()).exit_status, 0);
        ASSERT_TRUE(wait_until([&] {
            const Rect primary = desktop_->primary_monitor();
            return primary.x == step.corner.x && primary.y == step.corner.y;
        })) << "the server did not take the monitor";
        const Capture after = readout_at({step.corner.x + 12, step.corner.y + 34}, kPositionRow);
        EXPECT_EQ(after.pixels, before.pixels) << "the position readout is not measured from the new primary monitor";
    }
}

}  // namespace
