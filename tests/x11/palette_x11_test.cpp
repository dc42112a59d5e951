// An 8-bit screen whose pixels take their colours from a colour map: storing
// a new colour in a cell changes the screen without drawing anything, so no
// damage is reported. A copy must give the colour the cell holds now.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "picker_checks.h"

using namespace x11test;

namespace {

constexpr Rect kPainted{40, 40, 60, 60};

class Depth8 : public Picker {};

TEST_F(Depth8, AColourStoredInTheMapUnderAStillPointerIsCopied) {
    ::Display* display = desktop_->display();
    ASSERT_EQ(desktop_->depth(), 8);
    const Colormap map = DefaultColormap(display, DefaultScreen(display));
    unsigned long cell = 0;
    ASSERT_TRUE(XAllocColorCells(display, map, False, nullptr, 0, &cell, 1)) << "no writable colour cell";
    const auto store = [&](const Rgb& colour) {
        XColor stored{};
        stored.pixel = cell;
        stored.red = static_cast<unsigned short>(colour.r * 257);
        stored.green = static_cast<unsigned short>(colour.g * 257);
        stored.blue = static_cast<unsigned short>(colour.b * 257);
        stored.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(display, map, &stored);
        XSync(display, False);
    };
    store(kNavy);
    ASSERT_NO_FATAL_FAILURE(paint({{kPainted, cell}}));
    desktop_->move_pointer(kPainted.centre());

    const Rgb stored[] = {kNavy, kRed, {0x3C, 0xB4, 0x71}};
    for (const Rgb& colour : stored) {
        SCOPED_TRACE(hex_of(colour));
        store(colour);
        EXPECT_EQ(run_command({DEVIV_PROGRAM, "--copy"}, desktop_->name(), 10s).exit_status, 0);
        expect_clipboard(hex_of(colour));
    }
    XFreeColors(display, map, &cell, 1, 0);
}

}  // namespace
