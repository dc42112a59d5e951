// deviv's copy shortcut through KDE's own portal backend: bound in KWin's
// kglobalaccel, and fired by the real keys typed through fake input while a
// native Wayland window has the keyboard, so Space cannot reach the picker.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>

#include "kde_fixture.h"

using namespace kde_test;

namespace {

constexpr unsigned kEvdevC = 46;  // the C key, as the native window is told of it
const Point kOnNativeWindow{300, 220};  // session.sh centres it, clear of the picker

class KdeShortcut : public KdePicker {
protected:
    // Types the shortcut's keys; the picker copies what it shows, the
    // unreadable pixel, and the native window keeps the keyboard and never
    // sees C go down (the modifiers reach it, as on any desktop).
    void expect_keys_copy() {
        ASSERT_FALSE(text_box_shows_copy_of(kWhite)) << "copied before the keys were typed";
        const std::size_t events_before = session().pattern_keyboard().size();
        press_copy_shortcut();
        expect_clipboard("FFFFFF");
        expect_text_box_shows_copy_of(kWhite);
        const std::vector<std::string> events = session().pattern_keyboard();
        const std::vector<std::string> since(events.begin() + static_cast<std::ptrdiff_t>(events_before), events.end());
        EXPECT_EQ(std::count(since.begin(), since.end(), "key " + std::to_string(kEvdevC) + " pressed"), 0)
            << "the native window got the key: " << ::testing::PrintToString(since);
        EXPECT_TRUE(native_window_has_keyboard() && !x11_has_keyboard()) << "the native window lost the keyboard";
    }
};

TEST_F(KdeShortcut, BoundInKdeItsKeysCopyWhileANativeWindowHasTheKeyboardAlsoAfterARestart) {
    for (const char* start : {"first", "second"}) {
        SCOPED_TRACE(std::string("the ") + start + " start");
        if (start != std::string("first")) {
            ASSERT_NO_FATAL_FAILURE(restart_with_cast("second.deviv.log"));
        }
        expect_copy_shortcut_bound();
        ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window(kOnNativeWindow));
        ASSERT_NO_FATAL_FAILURE(expect_keys_copy());
    }
}

}  // namespace
