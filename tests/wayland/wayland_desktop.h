// The test's view of a Wayland desktop through its Xwayland: X11 windows are
// read from their own contents (the rootless server has no root picture to
// read), and the pointer and keys go through the compositor (pointer.py),
// since XTest on Xwayland never reaches the compositor's pointer.
#pragma once

#include <optional>
#include <string>

#include "x_desktop.h"

namespace wayland_test {

class WaylandDesktop : public x11test::Desktop {
public:
    WaylandDesktop(const std::string& display_name, const std::string& pointer_socket);
    ~WaylandDesktop() override;

    // The X11 windows at a place: the innermost viewable window that holds
    // the whole rectangle, of the windows given to read_from if one of them
    // does, else topmost first. Throws where only Wayland surfaces lie; what
    // they show is read through the program under test.
    unsigned long read_raw_pixel(x11test::Point root_point) const override;
    x11test::Capture read(const x11test::Rect& root_rect) const override;
    // Windows read in their own right, whatever covers them (a message box
    // over the picker, say).
    void read_from(std::vector<::Window> windows) { m_read_from = std::move(windows); }

    void move_pointer(x11test::Point root_point) const override;
    // The pointer's hot spot into a device pixel of a monitor, numbered by
    // connector name; pointer() is then unknown (a scaled monitor's device
    // pixels have no X11 point of their own).
    void move_to_device_pixel(int monitor, int x, int y) const;
    // Lays the monitors out anew, as scaled_monitors.py's arguments say.
    void lay_out(const std::string& monitors) const;
    // Where the pointer was last sent: Xwayland knows it only over its own windows.
    x11test::Point pointer() const override;
    // Waits until Xwayland has the pointer there, which it has only once mutter
    // has handed it to an X11 window under it; where Xwayland has it, if not.
    virtual std::optional<x11test::Point> wait_for_xwayland_pointer(x11test::Point root_point) const;
    void key(unsigned keycode, bool press) const override;
    void click(x11test::Point root_point) const override;
    // A click where the pointer was last sent, waiting for nothing: over a
    // native window Xwayland never learns of the pointer. "left" or "right".
    void click_here(const std::string& button = "left") const;

    // Viewable top-level clients whose WM_NAME is the caption, frames looked through.
    std::vector<::Window> viewable_clients(const std::string& caption) const;

protected:
    // One line to the pointer driver; throws unless it answers "ok".
    void command(const std::string& line) const;
    // Where Xwayland has the pointer, which it knows only over its own windows.
    x11test::Point xwayland_pointer() const { return x11test::Desktop::pointer(); }

private:
    ::Window window_holding(const x11test::Rect& root_rect) const;
    ::Window innermost_holding(::Window parent, const x11test::Rect& root_rect) const;
    bool holds(::Window window, const x11test::Rect& root_rect) const;

    int m_socket = -1;
    mutable x11test::Point m_pointer{};
    std::vector<::Window> m_read_from;
};

}  // namespace wayland_test
