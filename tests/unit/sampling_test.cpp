// Reading the screen at the cursor, on the in-memory desktop.
#include <gtest/gtest.h>

#include "platform/win32/fake/fake_desktop.h"
#include "platform/win32/gdi/objects.h"
#include "sampling/deviv32.h"

namespace {

// Each case starts on a 64 x 48 desktop at the origin filled with rgb(1, 2, 3).
class Sampling : public ::testing::Test {
protected:
    fake::Desktop& desktop = fake::desktop();
    void SetUp() override { desktop.reset(0, 0, 64, 48, rgb(1, 2, 3)); }

    // The colour, with the place beside it.
    DevivRef sample() { return GetCursorDeviv(at); }
    // Starts off the desktop at (-7, -7), so a case can see that GetCursorDeviv wrote the place.
    win32::POINT at{-7, -7};
};

}  // namespace

TEST_F(Sampling, ColourUnderTheCursor) {
    // Expected values are the DevivRef as a decimal with red in the low byte: rgb(0x12, 0x34,
    // 0x56) is 0x563412, which is 5649426.
    const struct { const char* name; DevivRef colour; DevivRef expected; } rows[] = {
        {"pure red", rgb(255, 0, 0), 255},
        {"pure blue", rgb(0, 0, 255), 16711680},
        {"white", rgb(255, 255, 255), 16777215},
        {"worked example", rgb(0x12, 0x34, 0x56), 5649426},
    };
    for (const auto& row : rows) {
        desktop.fill(10, 20, 1, 1, row.colour);
        desktop.move_cursor(10, 20);
        EXPECT_EQ(sample(), row.expected) << row.name;
    }
}

TEST_F(Sampling, TopLeftPixelOfThePrimaryMonitor) {
    desktop.fill(0, 0, 1, 1, rgb(9, 8, 7));
    desktop.move_cursor(0, 0);
    EXPECT_EQ(sample(), rgb(9, 8, 7));
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

TEST_F(Sampling, MonitorLeftOfAndAboveThePrimaryGivesNegativeCoordinates) {
    // The desktop now spans x from -1280 to 1023 and y from -200 to 767, so its top-left pixel has
    // negative coordinates.
    desktop.reset(-1280, -200, 2304, 968, 0);
    desktop.fill(-1280, -200, 1, 1, rgb(0, 255, 0));
    desktop.move_cursor(-1280, -200);
    EXPECT_EQ(sample(), rgb(0, 255, 0));
    EXPECT_EQ(at.x, -1280);
    EXPECT_EQ(at.y, -200);
}

TEST_F(Sampling, UnreadablePixelIsMinusOne) {
    // Column 64 is one past the last column, 63.
    desktop.move_cursor(64, 0);  // just off the desktop
    EXPECT_EQ(sample(), -1);
}

TEST_F(Sampling, FailedCursorReadGivesZero) {
    desktop.fill(0, 0, 1, 1, rgb(4, 5, 6));
    desktop.move_cursor(30, 30);
    // With the cursor read failing, the place falls back to (0, 0) and that pixel is read instead
    // of the one at (30, 30).
    desktop.break_cursor(true);
    EXPECT_EQ(sample(), rgb(4, 5, 6));  // the pixel at (0, 0), read all the same
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

// The place given back is the one the pixel was read at, while the cursor goes on.
TEST_F(Sampling, EveryCallReadsTheCursorOnceAndAfresh) {
    desktop.fill(5, 6, 1, 1, rgb(200, 0, 0));
    desktop.fill(7, 8, 1, 1, rgb(0, 200, 0));
    // The first cursor read gives (5, 6), the next (7, 8).
    desktop.script_cursor({{5, 6}, {7, 8}});
    EXPECT_EQ(sample(), rgb(200, 0, 0));
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 6);
    EXPECT_EQ(sample(), rgb(0, 200, 0));
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 8);
}

TEST_F(Sampling, NoDeviceContextIsHeldAfterThousandsOfReads) {
    desktop.move_cursor(3, 3);
    for (int i = 0; i < 5000; ++i) sample();
    EXPECT_EQ(gdi::live().contexts, 0);
    // The read count equals the call count, so each sample reads exactly one pixel, and no context
    // is left open after it.
    EXPECT_EQ(desktop.pixel_reads(), 5000);
}
