// The built program on the fixture's KDE desktop (session.sh): as on the
// wayland tests' desktops, but the pointer and keys go through KWin's fake
// input (fake_input), and KDE's own portal backend answers.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "wayland_fixture.h"

namespace kde_test {

using namespace wayland_test;

// Keys go to fake_input by their evdev codes: KWin takes no keysyms, and
// Xwayland's keymap is KWin's, its keycodes the evdev codes plus 8.
class KdeDesktop : public WaylandDesktop {
public:
    using WaylandDesktop::WaylandDesktop;
    void key(unsigned keycode, bool press) const override;
    // KWin hands the pointer to an X11 window newly mapped under it only at
    // the next motion: the same motion again, until Xwayland has it.
    std::optional<Point> wait_for_xwayland_pointer(Point root_point) const override;
};

// Each case waits for the program's cast to start before it ends the
// program: the portal frontend takes a restore token out of the permission
// store when a cast asks with it and puts it back once the cast has started,
// so a program ended in between loses the grant for good.
class KdePicker : public WaylandPicker {
protected:
    void SetUp() override;
    void before_start() override { token_inode_before_ = token_inode(); }
    std::unique_ptr<Desktop> make_desktop() const override;

    // The program's token file written anew since it started: the portal
    // hands a token back only once the cast has started.
    void wait_for_cast();
    // restart() with the portal, waiting for the cast.
    void restart_with_cast(const std::string& log_suffix);

    // The token session.sh granted the cast with ahead.
    std::string seeded_token() const;
    // What deviv keeps in its token file; nothing when there is none.
    std::optional<std::string> kept_token() const;
    std::string token_file() const;

    // The keys KDE's kglobalaccel holds for each shortcut of that id, in
    // any component: a list for each, of Qt key combinations (modifier bits
    // and key code); nothing when kglobalaccel did not answer.
    std::optional<std::vector<std::vector<long>>> kglobalaccel_keys(const std::string& id) const;

    // The position readout shows each point as the program reading X11
    // shows it (reference_readouts, which it returns), the pointer moved
    // there in turn. Needs two points at least.
    Reference expect_positions_as_on_x11(const std::vector<Point>& points);

    // Presses the keys in order and lets them go in the opposite order.
    void press_chord(const std::vector<unsigned long>& keysyms) const;

    // deviv's copy shortcut, as KDE binds it: held in kglobalaccel, typed.
    void expect_copy_shortcut_bound();
    void press_copy_shortcut() const;
    // A click on the native window there gives it the keyboard.
    void give_keyboard_to_native_window(Point at);
    bool native_window_has_keyboard() const;
    // KWin keeps X11's input focus on a window of its own while a Wayland
    // window is active: the active window it names tells.
    bool x11_has_keyboard() const;

    // The program's processor time so far, user and system, in clock ticks.
    long cpu_ticks() const;

    ino_t token_inode() const;  // 0 when there is no token file
    ino_t token_inode_before_ = 0;
};

}  // namespace kde_test
