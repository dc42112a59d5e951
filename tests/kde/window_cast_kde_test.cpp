// The screen's colours through KDE's own portal backend. KWin's virtual
// monitor casts no pictures, but a window does: session.sh shows the native
// client fullscreen and grants a cast of it (--window-cast), which KDE's
// backend gives deviv when it asks for the monitors. The stream says neither
// place nor size; its pictures cover the monitor, and deviv places it at the
// origin. Every colour is the native client's, even under deviv's windows,
// which are not in the cast.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <thread>

#include "kde_fixture.h"

#include <X11/keysym.h>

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

// Moves a few milliseconds apart, Space held: KWin sends a buffer with the
// cursor alone for each move, and the copies must come to where the pointer
// ended, every time. A cursor buffer lost on the way leaves the program at
// an earlier place until the pointer moves again. Two moves a round, or
// three, so that a loss that comes every so many buffers meets the last move
// too. (Space held, as the copy of a tap races the cast: the key and the
// cursor come by two ways.)
TEST_F(KdeWindowCast, QuickDoubleMovesThenACopyGiveWhereThePointerEnded) {
    ASSERT_NO_FATAL_FAILURE(hover({300, 200}, 20s));
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard(hex_of(pattern_colour({300, 200})));
    const unsigned space = XKeysymToKeycode(desktop_->display(), XK_space);
    for (int round = 0; round < 100; ++round) {
        // Over the gradient, then pure red or pure green: every copy differs
        // from the one before, and tells which place it was taken at.
        const Point from{300 + round, 200 + round}, to{round % 2 == 0 ? 125 : 185, 65};
        std::vector<Point> moves{from, to};
        if (round % 3 == 0) moves.insert(moves.begin(), {from.x + 100, from.y});
        desktop_->key(space, true);
        for (const Point& move : moves) {
            const auto sent = Clock::now();
            desktop_->move_pointer(move);
            if (&move != &moves.back())
                std::this_thread::sleep_until(sent + std::chrono::milliseconds(8 + round % 4));
        }
        std::optional<std::string> copied;
        const std::string final_place = hex_of(pattern_colour(to));
        const bool there = wait_until([&] { return (copied = read_clipboard(desktop_->name())) == final_place; });
        desktop_->key(space, false);
        ASSERT_TRUE(there) << "round " << round << ": the pointer ended at " << print(to) << " (" << final_place
                           << ") after " << print(from) << " ("
                           << hex_of(pattern_colour(from)) << "), and the copy is " << copied.value_or("nothing")
                           << "; the swatch shows " << describe(swatch());
    }
}

}  // namespace
