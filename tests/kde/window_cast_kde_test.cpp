// The screen's colours through KDE's own portal backend. KWin's virtual
// monitor casts no pictures, but a window does: session.sh shows the native
// client fullscreen and grants a cast of it (--window-cast), which KDE's
// backend gives deviv when it asks for the monitors. The stream says neither
// place nor size; its pictures cover the monitor, and deviv places it at the
// origin. Every colour is the native client's, even under deviv's windows,
// which are not in the cast.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "kde_fixture.h"

using namespace kde_test;

namespace {

class KdeWindowCast : public KdePicker {};

TEST_F(KdeWindowCast, SwatchAndSpacesCopyTakeTheColourUnderThePointer) { expect_pattern_shown_and_copied(); }

TEST_F(KdeWindowCast, ABlockRedrawnUnderAStillPointerIsShownAndCopied) { expect_redrawn_block_shown_and_copied(); }

TEST_F(KdeWindowCast, MagnifierShowsTheNativeWindowPixelForPixel) { expect_magnifier_follows_pattern(); }

// The desktop's shortcut copies while the native window has the keyboard.
TEST_F(KdeWindowCast, TheShortcutCopiesTheColourUnderThePointer) {
    expect_copy_shortcut_bound();
    ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window({700, 600}));
    for (const Point at : {Point{125, 65}, Point{300, 200}}) {
        SCOPED_TRACE("pointer at " + print(at));
        ASSERT_NO_FATAL_FAILURE(hover(at));
        press_copy_shortcut();
        expect_clipboard(hex_of(pattern_colour(at)));
    }
    EXPECT_TRUE(native_window_has_keyboard()) << "the native window lost the keyboard";
}

}  // namespace
