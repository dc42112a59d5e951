// The test's own connection to the fixture's X server: reading the screen,
// synthetic pointer and keyboard input through XTest, and other clients'
// windows as the test sees them.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "colours.h"
#include "geometry.h"

namespace x11test {

// The fixture's display: $DEVIV_X11_STATE/display, as written by xserver.sh.
std::string fixture_display_name();

// The test's own connection to the fixture's server (Xlib has taken "Screen").
// Reading the screen and the synthetic input are virtual: on a rootless
// Xwayland neither the root's pixels nor XTest reach the compositor's screen,
// and the wayland tests put other ways in their place.
class Desktop {
public:
    explicit Desktop(const std::string& display_name);
    virtual ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    ::Display* display() const { return m_display; }
    const std::string& name() const { return m_name; }
    ::Window root() const { return m_root; }
    int width() const;
    int height() const;
    int depth() const;
    bool true_colour() const;

    // The primary RandR monitor, or the whole root when there is none.
    Rect primary_monitor() const;

    // Between the visual's pixel values and 8-bit channels.
    unsigned long pixel_of(const Rgb& colour) const;
    Rgb rgb_of(unsigned long pixel) const;

    virtual unsigned long read_raw_pixel(Point root_point) const;
    virtual Capture read(const Rect& root_rect) const;
    // What a window holds itself, whatever covers it; the rectangle in its own coordinates.
    Capture read_window(::Window window, const Rect& window_rect) const;

    virtual void move_pointer(Point root_point) const;
    virtual Point pointer() const;
    virtual void key(unsigned keycode, bool press) const;
    // A left click there, however soon after the last one.
    virtual void click(Point root_point) const;
    unsigned keycode_of(unsigned long keysym) const;

    // A top-level client window whose WM_NAME is caption, or 0.
    ::Window find_client(const std::string& caption) const;
    std::optional<std::string> text_property(::Window window, const char* property) const;
    std::optional<Margins> frame_extents(::Window window) const;
    Point origin_on_root(::Window window) const;
    // The window with its frame as _NET_FRAME_EXTENTS gives it; the window alone without.
    Rect outer_rect(::Window window) const;
    // IsUnmapped, IsUnviewable or IsViewable; nothing once the window is gone.
    std::optional<int> map_state(::Window window) const;
    // The WM_STATE the window manager gave a client (NormalState, ...); nothing when unmanaged.
    std::optional<long> wm_state(::Window window) const;
    // The names of the atoms in a property such as _NET_WM_STATE.
    std::vector<std::string> atom_names(::Window window, const char* property) const;
    // The window manager's clients bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<::Window> client_stacking() const;

    // Asks the window manager to put a client's outer top-left there, as a pager does.
    void ask_to_move(::Window window, Point outer_top_left) const;

    // Asks the window manager to close a client window, as its close button does.
    void ask_to_close(::Window window) const;

private:
    XWindowAttributes root_attributes() const;

    ::Display* m_display = nullptr;
    std::string m_name;
    ::Window m_root = 0;
    Visual* m_visual = nullptr;
};

// A key held down through XTest; let go on leaving scope even when a test fails.
class HeldKey {
public:
    HeldKey(const Desktop& desktop, unsigned long keysym);
    ~HeldKey();
    void release();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    const Desktop& m_desktop;
    unsigned m_keycode;
    bool m_down = true;
};

void tap_key(const Desktop& desktop, unsigned long keysym);

}  // namespace x11test
