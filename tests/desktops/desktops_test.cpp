// The built program under the window managers of the desktops people run on
// X11: GNOME's mutter, KDE's kwin with its Breeze frames and XFCE's xfwm4,
// each composited and in a session bus of its own (desktop.sh). Every case
// runs on each of them (CMakeLists.txt); the checks are the same for all.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "companion_checks.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

bool holds(const std::vector<std::string>& atoms, const std::string& atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

class OnDesktop : public Companions {
protected:
    void SetUp() override {
        Companions::SetUp();
        if (HasFatalFailure()) return;
        // What the screen shows is the compositing manager's picture of the windows.
        const Atom composite = XInternAtom(desktop_->display(), "_NET_WM_CM_S0", False);
        ASSERT_NE(XGetSelectionOwner(desktop_->display(), composite), static_cast<::Window>(None))
            << "the window manager does not composite the screen";
        // A busy window manager frames the picker before it moves it where the
        // program asked: the companions' place is measured from there.
        ASSERT_NO_FATAL_FAILURE(expect_placed_on_primary_monitor(true));
        ASSERT_FALSE(HasFailure()) << "the picker is not where the program placed it";
    }

    // A companion as a taskbar and a pager read it: left off both lists and,
    // shown by a click in the picker, asking for no attention, all through
    // several renewals of its place on top; the magnifier in the topmost band,
    // the help out of it.
    void expect_quiet_and_off_the_lists(::Window window, bool topmost) {
        std::vector<std::string> wanted{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
        std::vector<std::string> unwanted{"_NET_WM_STATE_DEMANDS_ATTENTION"};
        (topmost ? wanted : unwanted).emplace_back("_NET_WM_STATE_ABOVE");
        std::vector<std::string> states;
        const auto all_wanted = [&] {
            return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& atom) { return holds(states, atom); });
        };
        ASSERT_TRUE(wait_until([&] {
            states = desktop_->atom_names(window, "_NET_WM_STATE");
            return all_wanted();
        })) << "_NET_WM_STATE holds " << ::testing::PrintToString(states) << ", not all of "
            << ::testing::PrintToString(wanted);
        const auto end = Clock::now() + kRenewals;
        while (Clock::now() < end) {
            states = desktop_->atom_names(window, "_NET_WM_STATE");
            for (const std::string& atom : unwanted)
                ASSERT_FALSE(holds(states, atom)) << "_NET_WM_STATE holds " << ::testing::PrintToString(states);
            ASSERT_TRUE(all_wanted()) << "_NET_WM_STATE lost some of " << ::testing::PrintToString(wanted)
                                      << "; it holds " << ::testing::PrintToString(states);
            std::this_thread::sleep_for(20ms);
        }
    }

    // The second companion shown where the first already stands: both docked
    // and asking for no attention, the help above the picker and the magnifier
    // above the help, on the screen too. A normal window raised and focused
    // over them comes between the two: the help is not kept on top.
    void expect_both_docked_with_the_magnifier_on_top(const Companion& first, const Companion& second) {
        const Point place = companion_place();
        ::Window window = 0;
        click(first.toggles.front());
        ASSERT_NO_FATAL_FAILURE(expect_shown(first, window));
        expect_at(window, place);

        click(second.toggles.front());
        ::Window magnifier = 0, help = 0;
        ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
        ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
        expect_at(magnifier, place);
        expect_at(help, place);
        expect_quiet_and_off_the_lists(help, false);
        expect_quiet_and_off_the_lists(magnifier, true);
        EXPECT_TRUE(wait_until([&] { return stacked({window_, help, magnifier}); }))
            << "not the picker, the help and the magnifier from the bottom up; " << describe_stacking();
        Capture box;
        EXPECT_TRUE(wait_until([&] {
            box = picture_box_top(magnifier);
            return all_black(box);
        })) << "the top of the magnifier's picture box is covered: " << describe(box);

        ASSERT_NO_FATAL_FAILURE(expect_above_a_focused_window(magnifier, place));
        EXPECT_TRUE(wait_until([&] { return stacked({help, focus_->id(), magnifier}); }))
            << "a normal window focused over both is not between the help and the magnifier; "
            << describe_stacking();
    }
};

TEST_F(OnDesktop, PickerHasItsClientSizeAndItsOuterRectangleIsCentredWithTheRealFrame) {
    expect_caption_and_fixed_client_size();
    // Each of these desktops gives the picker a title bar (kwin only with a decoration such as Breeze).
    EXPECT_GT(desktop_->frame_extents(window_).value_or(Margins{}).top, 0) << "the window manager drew no title bar";
    expect_placed_on_primary_monitor(true);
}

// Above the picker, which sits in the middle of the screen; the focused window below it.
TEST_F(OnDesktop, SpaceInAnotherFocusedWindowCopiesTheColourTheScreenShowsAndStillReachesThatWindow) {
    expect_space_in_a_focused_window_copies({{40, 40, 50, 50}, {100, 40, 50, 50}}, {700, 620, 200, 120});
}

// Shown again by each control of the strip: docked each time, never asking
// for attention; then a normal window raised and focused over it stays below.
TEST_F(OnDesktop, MagnifierIsDockedBorderlessOnTopOffTheTaskbarAndAsksForNoAttention) {
    const Point place = companion_place();
    ASSERT_NO_FATAL_FAILURE(toggle_with_each_strip_control([&](::Window magnifier) {
        expect_at(magnifier, place);
        expect_quiet_and_off_the_lists(magnifier, true);
    }));

    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    expect_above_a_focused_window(magnifier, place);
}

TEST_F(OnDesktop, HelpIsDockedBorderlessOffTheTaskbarAndAsksForNoAttention) {
    const Point place = companion_place();
    click(kHelpBox);
    ::Window help = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
    expect_at(help, place);
    expect_quiet_and_off_the_lists(help, false);
}

TEST_F(OnDesktop, HelpShownWhereTheMagnifierStandsIsDockedQuietlyBelowIt) {
    expect_both_docked_with_the_magnifier_on_top(kMagnifier, kHelp);
}

TEST_F(OnDesktop, MagnifierShownWhereTheHelpStandsIsDockedQuietlyAboveIt) {
    expect_both_docked_with_the_magnifier_on_top(kHelp, kMagnifier);
}

TEST_F(OnDesktop, MagnifierClosedByTheWindowManagerComesBackUnderThePicker) {
    expect_reloaded_under_moved_picker(kMagnifier);
}

TEST_F(OnDesktop, HelpClosedByTheWindowManagerComesBackUnderThePicker) { expect_reloaded_under_moved_picker(kHelp); }

// The compositor shows the change in its next repaint; the program hears of
// it there, with the pointer at rest, and reads it.
TEST_F(OnDesktop, AWindowRedrawnUnderAStillPointerIsShownAndCopied) {
    const Point pointer{300, 200};
    std::unique_ptr<Canvas> canvas;
    ASSERT_NO_THROW(canvas = std::make_unique<Canvas>(*desktop_, Rect{pointer.x - 30, pointer.y - 20, 61, 41},
                                                      desktop_->pixel_of(kRed)));
    ASSERT_NO_FATAL_FAILURE(hover({pointer.x, pointer.y, 1, 1}, kRed));
    ASSERT_NO_THROW(canvas->draw({pointer.x - 1, pointer.y, 3, 2}, desktop_->pixel_of(kNavy)));
    EXPECT_TRUE(wait_until([&] { return swatch_shows(kNavy); }))
        << "the swatch did not take " << kNavy << "; it shows " << describe(swatch());
    tap_key(*desktop_, XK_space);
    expect_clipboard("123456");
}

TEST_F(OnDesktop, ClosingThePickerEndsTheProgramWithStatusZero) {
    close_window();
    expect_exit_with_status_zero();
}

}  // namespace
