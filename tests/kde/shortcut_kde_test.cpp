// deviv's copy shortcut through KDE's own portal backend: bound in KWin's
// kglobalaccel, and fired by the real keys typed through fake input while a
// native Wayland window has the keyboard, so Space cannot reach the picker.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>

#include "kde_fixture.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

using namespace kde_test;

namespace {

constexpr char kShortcut[] = "copy-colour";
// Super+Shift+C as Qt writes a key combination: modifier bits and the key.
constexpr long kMeta = 0x10000000, kShift = 0x02000000, kKeyC = 0x43;
constexpr unsigned kEvdevC = 46;  // the C key, as the native window is told of it
const Point kOnNativeWindow{300, 220};  // session.sh centres it, clear of the picker

class KdeShortcut : public KdePicker {
protected:
    void expect_bound_in_kglobalaccel() {
        std::optional<std::vector<std::vector<long>>> keys;
        EXPECT_TRUE(wait_until(
            [&] {
                keys = kglobalaccel_keys(kShortcut);
                return keys == std::vector<std::vector<long>>{{kMeta | kShift | kKeyC}};
            },
            20s))
            << "kglobalaccel holds for \"" << kShortcut << "\": "
            << (keys ? ::testing::PrintToString(*keys) : std::string("no answer"));
    }

    bool native_window_has_keyboard() const {
        const std::vector<std::string> events = session().pattern_keyboard();
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            if (event->starts_with("keyboard ")) return *event == "keyboard enter";
        return false;
    }

    // KWin keeps X11's input focus on a window of its own while a Wayland
    // window is active: the active window it names tells.
    bool x11_has_keyboard() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        ::Window active = 0;
        if (XGetWindowProperty(desktop_->display(), desktop_->root(),
                               XInternAtom(desktop_->display(), "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &left, &data) == Success &&
            data && count == 1 && format == 32)
            active = *reinterpret_cast<const ::Window*>(data);
        if (data) XFree(data);
        return active != 0;
    }

    // A click on the native window gives it the keyboard.
    void give_keyboard_to_native_window() {
        desktop_->move_pointer(kOnNativeWindow);
        wayland().click_here();
        ASSERT_TRUE(wait_until([&] { return native_window_has_keyboard() && !x11_has_keyboard(); }))
            << "the native window did not get the keyboard; its events: "
            << ::testing::PrintToString(session().pattern_keyboard());
    }

    // Types the shortcut's keys; the picker copies what it shows, the
    // unreadable pixel, and the native window keeps the keyboard and never
    // sees C go down (the modifiers reach it, as on any desktop).
    void expect_keys_copy() {
        ASSERT_FALSE(text_box_shows_copy_of(kWhite)) << "copied before the keys were typed";
        const std::size_t events_before = session().pattern_keyboard().size();
        press_chord({XK_Super_L, XK_Shift_L, XK_c});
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
        expect_bound_in_kglobalaccel();
        ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window());
        ASSERT_NO_FATAL_FAILURE(expect_keys_copy());
    }
}

}  // namespace
