// The built program on the tier's sway: its windows on Xwayland, read from
// their own contents; the pointer driven through the tests' virtual pointer,
// keys typed by wtype; what lies under the pointer the pattern client's
// picture.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion_checks.h"
#include "wayland_desktop.h"
#include "wayland_fixture.h"
#include "wayland_session.h"

namespace wlroots_test {

using namespace x11test;
using wayland_test::pattern_colour;

class WlrootsPicker : public Companions {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<Desktop> make_desktop() const override;
    std::vector<std::string> program_environment() const override;

    wayland_test::WaylandDesktop& wayland() const { return static_cast<wayland_test::WaylandDesktop&>(*desktop_); }
    const wayland_test::Session& session() const { return wayland_test::Session::current(); }

    // Rests the pointer there until the swatch shows the pattern's colour of
    // that very pixel: a pick runs.
    void hover(Point p);
    // A key pressed and released on the compositor's seat (wtype).
    void type_key(const std::string& name) const;
    // A key pressed on the compositor's seat and held: wtype keeps it down
    // while it lives. The child's pid, or -1.
    pid_t hold_key(const std::string& name) const;
    // Lets it go: its keyboard goes with it, and the key with the keyboard.
    static void release_key(pid_t holder);
    // A command to sway (swaymsg); whether it took it.
    bool sway_command(const std::string& command) const;
    // deviv --pick, or --copy, beside the running program: its exit status.
    int ask_running_picker(const std::string& option) const;
    // Opens the magnifier with a click on the strip given to Xwayland alone
    // (XTest): the compositor's pointer, during a pick, reaches only the
    // overlay. The magnifier's window, read as it draws itself from then on.
    ::Window open_magnifier();
    // Where the program put a window of its own, as it told the window
    // manager (WM_NORMAL_HINTS): its client's top-left on the root.
    std::optional<Point> placed_by_program(::Window window) const;
    // A window as sway's tree holds it: its own rectangle, inside sway's
    // border and title bar, and whether sway shows it. Nothing for a window
    // sway does not manage.
    struct SwayWindow {
        Rect rect;
        bool visible = false;
    };
    std::optional<SwayWindow> sway_window(::Window window) const;
    // What the compositor shows there (grim), layout pixels at scale 1.
    Capture screen(const Rect& rect) const;
    // The pick ended with the pointer at `last`: the readouts stay there.
    void expect_pick_ended_at(Point last);
};

}  // namespace wlroots_test
