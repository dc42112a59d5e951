// What a test puts on the fixture's screen and takes away again on leaving
// scope: colours to pick, a monitor layout, a window holding the focus.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "x_desktop.h"

namespace x11test {

// Solid blocks of colour drawn by an override-redirect window of the test's own,
// so no window manager moves, frames or raises anything over them.
class ColourBlocks {
public:
    struct Block {
        Rect rect;               // on the root
        unsigned long pixel;     // in the screen's visual
    };
    ColourBlocks(const Desktop& desktop, const std::vector<Block>& blocks);
    ~ColourBlocks();
    ColourBlocks(const ColourBlocks&) = delete;
    ColourBlocks& operator=(const ColourBlocks&) = delete;

private:
    const Desktop& m_desktop;
    ::Window m_window = 0;
};

// A RandR monitor of the test's own, made the primary one; removed again on
// leaving scope, so the server's other tests see the plain screen.
class PrimaryMonitor {
public:
    PrimaryMonitor(const Desktop& desktop, const Rect& rect);
    ~PrimaryMonitor();
    PrimaryMonitor(const PrimaryMonitor&) = delete;
    PrimaryMonitor& operator=(const PrimaryMonitor&) = delete;

private:
    const Desktop& m_desktop;
    Atom m_name = 0;
};

// A window of the test's own that it draws into, as a program redraws part
// of its window: an override-redirect window filled with one colour.
class Canvas {
public:
    Canvas(const Desktop& desktop, const Rect& rect, unsigned long pixel);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Fills a rectangle (on the root) and waits until the screen shows it.
    void draw(const Rect& rect, unsigned long pixel);

private:
    const Desktop& m_desktop;
    Rect m_rect;
    ::Window m_window = 0;
    GC m_gc = nullptr;
};

// The X resources on the root window (RESOURCE_MANAGER, as xrdb sets them)
// replaced by the given text, and the old ones put back on leaving scope.
class XResources {
public:
    XResources(const Desktop& desktop, const std::string& text);
    ~XResources();
    XResources(const XResources&) = delete;
    XResources& operator=(const XResources&) = delete;

private:
    void set(const std::optional<std::string>& text);

    const Desktop& m_desktop;
    std::optional<std::string> m_before;
};

// Asks the window manager to activate the window, as a pager or a taskbar does.
void ask_to_activate(const Desktop& desktop, ::Window window);

// A normal, managed top-level window that takes the keyboard focus and
// records the keys it is sent.
class FocusWindow {
public:
    FocusWindow(const Desktop& desktop, const Rect& rect);
    ~FocusWindow();
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;

    ::Window id() const { return m_window; }
    bool has_focus() const;
    void take_focus() const;
    // Keycodes of the KeyPress events that arrived since the last call.
    std::vector<unsigned> key_presses();

private:
    const Desktop& m_desktop;
    ::Window m_window = 0;
    std::vector<unsigned> m_presses;
};

}  // namespace x11test
