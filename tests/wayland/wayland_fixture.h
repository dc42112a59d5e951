// The built program on the fixture's Wayland desktop: its windows on
// Xwayland, read from their own contents; the pointer and keys driven through
// the compositor; what lies under the pointer the native client's picture.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "companion_checks.h"
#include "test_pattern.h"
#include "wayland_desktop.h"
#include "wayland_session.h"

namespace wayland_test {

using namespace x11test;

// The three colour rows of the readouts (hexadecimal, decimal, red-green-blue)
// in the picker's client pixels: the readouts without the position row.
inline constexpr Rect kColourRows{10, 30, 110, 50};

inline Rgb pattern_colour(Point p, bool redrawn = false) {
    const uint32_t rgb = wayland_pattern::rgb_at(p.x, p.y, redrawn);
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// What a process holds, from /proc.
struct Usage {
    long threads = -1, descriptors = -1, resident_kb = -1;
};
Usage usage_of(pid_t pid);

// How often a process's threads have gone to sleep of their own accord, each
// a wake-up later: all of them, or all but the main one.
long voluntary_switches(pid_t pid, bool main_thread = true);

class WaylandPicker : public Companions {
protected:
    void SetUp() override;
    // The picker as it drew itself, beside the program's log: the rootless
    // server has no picture of the whole screen to save.
    void TearDown() override;
    std::unique_ptr<Desktop> make_desktop() const override;
    std::vector<std::string> program_environment() const override;

    WaylandDesktop& wayland() const { return static_cast<WaylandDesktop&>(*desktop_); }
    const Session& session() const { return Session::current(); }

    // Rests the pointer there until the swatch shows the native client's
    // colour of that very pixel; the first frame of a new cast may take a while.
    void hover(Point p, Clock::duration deadline = kDeadline);

    // Ends the running program and starts it again, with the portal on its
    // bus or without.
    void restart(bool with_portal, const std::string& log_suffix);

    // The readouts of the program reading the screen as on X11 (no portal on
    // its bus), the pointer resting on an X11 window of the test's own at each
    // point, where Xwayland knows the pointer: the position row at each point,
    // and the colour rows of a pixel it cannot read (the rootless server gives
    // none). The program with the portal runs again afterwards.
    struct Reference {
        std::vector<Capture> position_rows;
        Capture unreadable_colour_rows;
    };
    Reference reference_readouts(const std::vector<Point>& points);

    // Rests the pointer there and waits for the position row to look as the
    // reference's; leaves both beside the log when it never does.
    void expect_position_row(Point p, const Capture& reference_row, const std::string& name);

    // The one message of a desktop that will not cast: a line of standard
    // error (the log's) beginning "deviv: " and holding the words, and a box
    // named "deviv"; the program runs on.
    void expect_refusal_message(const std::string& log_suffix, const std::string& words);

    // Types Space: on Wayland the program sees it only while an X11 window has
    // the keyboard. mutter hands it to a new picker, though not always: after
    // the picker before it ended, the fullscreen native window may keep it,
    // and stays above the new picker. Asked as a taskbar asks, it hands over.
    void press_space();

    // Opens the magnifier with the strip; its window.
    ::Window open_magnifier();

    // The program's windows are read as they draw themselves, whatever lies over them.
    void read_from_program_windows(::Window magnifier = 0);

    // Rests the pointer there and compares every pixel of the magnifier's
    // picture box, border included, with the native client's picture ten
    // times enlarged under the grid; off the desktop is black, as on X11.
    void expect_magnifier_shows_pattern_around(::Window magnifier, Point pointer);

    // On a 1024x768 primary monitor at the origin that shows the native
    // client's picture: the swatch and Space's copy over each colour block
    // and pixels of the gradient and the corners, the first waiting for the
    // cast to start.
    void expect_pattern_shown_and_copied();
    // The native client redraws a block under the resting pointer: the
    // swatch and Space's copy take it without a move.
    void expect_redrawn_block_shown_and_copied();
    // The magnifier opened shows the picture around the pointer pixel for
    // pixel, within it and across the screen's edges.
    void expect_magnifier_follows_pattern();

    bool without_portal_ = false;  // the program's session bus has no portal on it
};

}  // namespace wayland_test
