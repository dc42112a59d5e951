/*
 * Puts known pixels on the screen and known state on the X server for the length of a test, as
 * objects that undo their change when destroyed. The colour blocks and the canvas are
 * override-redirect windows on the root, so a window manager leaves them where they are put; their
 * constructors, and most others, sync and then wait until the change reads back, and clean up and
 * throw if it never does. XResources and PrimaryMonitor change root-window state, a
 * RESOURCE_MANAGER property and a RandR monitor, and put it back or delete it; FocusWindow is a
 * managed window whose focus and key presses a test can check.
 */
#include "screen_fixtures.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <stdexcept>

#include "waiting.h"

namespace x11test {
namespace {

// An override-redirect window of one colour over everything on the root, not
// yet mapped.
::Window window_over_all(const Desktop& desktop, const Rect& rect, unsigned long background) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = background;
    // Depth and visual come from the root; only the override-redirect flag and background are read
    // from the attributes.
    return XCreateWindow(desktop.display(), desktop.root(), rect.x, rect.y, static_cast<unsigned>(rect.width),
                         static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &attributes);
}

void destroy(const Desktop& desktop, ::Window window) {
    XDestroyWindow(desktop.display(), window);
    // The sync makes the window gone before the caller next reads the screen.
    XSync(desktop.display(), False);
}

}  // namespace

ColourBlocks::ColourBlocks(const Desktop& desktop, const std::vector<Block>& blocks) : m_desktop(desktop) {
    // The bounds start from the first block, so there must be one.
    if (blocks.empty()) throw std::runtime_error("no blocks to paint");
    // Example: blocks at 10,10 5x5 and 30,20 5x5 give left 10, top 10, right 35, bottom 25, so one
    // 25x15 window at 10,10, and the second block becomes a child at 20,10 inside it.
    int left = blocks[0].rect.x, top = blocks[0].rect.y;
    int right = left + blocks[0].rect.width, bottom = top + blocks[0].rect.height;
    for (const Block& block : blocks) {
        left = std::min(left, block.rect.x);
        top = std::min(top, block.rect.y);
        right = std::max(right, block.rect.x + block.rect.width);
        bottom = std::max(bottom, block.rect.y + block.rect.height);
    }
    ::Display* display = desktop.display();
    // Black shows wherever the blocks leave gaps in the bounding rectangle.
    m_window = window_over_all(desktop, {left, top, right - left, bottom - top}, BlackPixel(display, DefaultScreen(display)));
    for (const Block& block : blocks) {
        const ::Window child =
            XCreateSimpleWindow(display, m_window, block.rect.x - left, block.rect.y - top, block.rect.width,
                                block.rect.height, 0, 0, block.pixel);
        XMapWindow(display, child);
    }
    // Children are mapped before the parent, so they all appear with it in one map.
    XMapRaised(display, m_window);
    XSync(display, False);
    // The server paints backgrounds on mapping; wait until they are on the screen.
    const bool painted = wait_until([&] {
        for (const Block& block : blocks)
            if (desktop.read_raw_pixel(block.rect.centre()) != block.pixel) return false;
        return true;
    });
    if (!painted) {
        // Destroying the parent takes its block children with it.
        destroy(desktop, m_window);
        throw std::runtime_error("the colour blocks did not reach the screen");
    }
}

ColourBlocks::~ColourBlocks() { destroy(m_desktop, m_window); }

Canvas::Canvas(const Desktop& desktop, const Rect& rect, unsigned long pixel) : m_desktop(desktop), m_rect(rect) {
    ::Display* display = desktop.display();
    m_window = window_over_all(desktop, rect, pixel);
    // A GC with default values; draw sets the foreground each time.
    m_gc = XCreateGC(display, m_window, 0, nullptr);
    XMapRaised(display, m_window);
    XSync(display, False);
    if (!wait_until([&] { return desktop.read_raw_pixel(rect.centre()) == pixel; })) {
        XFreeGC(display, m_gc);
        destroy(desktop, m_window);
        throw std::runtime_error("the canvas did not reach the screen");
    }
}

Canvas::~Canvas() {
    XFreeGC(m_desktop.display(), m_gc);
    destroy(m_desktop, m_window);
}

void Canvas::draw(const Rect& rect, unsigned long pixel) {
    ::Display* display = m_desktop.display();
    XSetForeground(display, m_gc, pixel);
    // The rectangle is given in root coordinates and moved into the canvas's own: a canvas at
    // 100,50 draws a rectangle at 110,60 at 10,10.
    XFillRectangle(display, m_window, m_gc, rect.x - m_rect.x, rect.y - m_rect.y, static_cast<unsigned>(rect.width),
                   static_cast<unsigned>(rect.height));
    XSync(display, False);
    if (!wait_until([&] { return m_desktop.read_raw_pixel(rect.centre()) == pixel; }))
        throw std::runtime_error("the drawing did not reach the screen");
}

XResources::XResources(const Desktop& desktop, const std::string& text)
    : m_desktop(desktop), m_before(desktop.text_property(desktop.root(), "RESOURCE_MANAGER")) {
    set(text);
}

XResources::~XResources() { set(m_before); }

void XResources::set(const std::optional<std::string>& text) {
    ::Display* display = m_desktop.display();
    const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
    // PropModeReplace replaces the whole property, in 8-bit units of the string's size with no
    // terminator; with no text the property is deleted.
    if (text)
        XChangeProperty(display, m_desktop.root(), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text->data()), static_cast<int>(text->size()));
    else
        XDeleteProperty(display, m_desktop.root(), property);
    XSync(display, False);
}

PrimaryMonitor::PrimaryMonitor(const Desktop& desktop, const Rect& rect) : m_desktop(desktop) {
    ::Display* display = desktop.display();
    // The monitor is named by this atom, which the destructor deletes it by.
    m_name = XInternAtom(display, "DEVIV-X11-TEST", False);
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    if (!monitor) throw std::runtime_error("cannot allocate a RandR monitor");
    monitor->name = m_name;
    monitor->primary = True;
    monitor->x = rect.x;
    monitor->y = rect.y;
    monitor->width = rect.width;
    monitor->height = rect.height;
    // Millimetres at 96 dots per inch, 25.4/96 mm a pixel, in integer arithmetic: a width of 1600
    // gives 406400/960, so 423.
    monitor->mwidth = rect.width * 254 / 960;  // 96 dots per inch
    monitor->mheight = rect.height * 254 / 960;
    XRRSetMonitor(display, desktop.root(), monitor);
    XRRFreeMonitors(monitor);
    XSync(display, False);
    // The server's answer is read back, since a monitor that was refused or differs would mislead
    // every placement check.
    const Rect primary = desktop.primary_monitor();
    if (primary.x != rect.x || primary.y != rect.y || primary.width != rect.width || primary.height != rect.height) {
        XRRDeleteMonitor(display, desktop.root(), m_name);
        XSync(display, False);
        throw std::runtime_error("the X server did not take the primary monitor");
    }
}

PrimaryMonitor::~PrimaryMonitor() {
    XRRDeleteMonitor(m_desktop.display(), m_desktop.root(), m_name);
    XSync(m_desktop.display(), False);
}

FocusWindow::FocusWindow(const Desktop& desktop, const Rect& rect) : m_desktop(desktop) {
    ::Display* display = desktop.display();
    const int number = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, desktop.root(), rect.x, rect.y, rect.width, rect.height, 0,
                                   BlackPixel(display, number), WhitePixel(display, number));
    XStoreName(display, m_window, "deviv x11 test: focused window");
    // Placed where we say, so that it covers neither the blocks nor the picker.
    XSizeHints size{};
    // The user-specified flags tell the window manager to keep the given position and size.
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = rect.x;
    size.y = rect.y;
    size.width = rect.width;
    size.height = rect.height;
    XSetWMNormalHints(display, m_window, &size);
    XWMHints hints{};
    // An input hint of True asks the window manager to give the window focus.
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, m_window, &hints);
    // Only key presses are selected; key_presses drains them.
    XSelectInput(display, m_window, KeyPressMask);
    XMapRaised(display, m_window);
    XSync(display, False);
    const bool viewable = wait_until([&] {
        XWindowAttributes attributes{};
        // Viewable means mapped with every ancestor mapped, so it waits on the window manager as
        // well.
        return XGetWindowAttributes(display, m_window, &attributes) && attributes.map_state == IsViewable;
    });
    if (!viewable) {
        XDestroyWindow(display, m_window);
        XSync(display, False);
        throw std::runtime_error("the focus window was not mapped");
    }
}

FocusWindow::~FocusWindow() {
    XDestroyWindow(m_desktop.display(), m_window);
    XSync(m_desktop.display(), False);
}

bool FocusWindow::has_focus() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_desktop.display(), &focus, &revert);
    // True only for this window itself, not for a child, PointerRoot or none.
    return focus == m_window;
}

void ask_to_activate(const Desktop& desktop, ::Window window) {
    ::Display* display = desktop.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager, which managers obey
    event.xclient.data.l[1] = CurrentTime;
    // EWMH requests go to the root with both substructure masks, so the window manager receives
    // it.
    XSendEvent(display, desktop.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void FocusWindow::take_focus() const {
    // Ask the window manager and set it ourselves as well: without a window
    // manager only the latter works.
    ask_to_activate(m_desktop, m_window);
    // If the window goes away, focus falls back to its parent.
    XSetInputFocus(m_desktop.display(), m_window, RevertToParent, CurrentTime);
    XSync(m_desktop.display(), False);
}

std::vector<unsigned> FocusWindow::key_presses() {
    ::Display* display = m_desktop.display();
    // The sync brings every press the server already has into the local queue first.
    XSync(display, False);
    XEvent event;
    // XCheckWindowEvent does not block and removes only this window's key events, leaving all
    // others queued.
    while (XCheckWindowEvent(display, m_window, KeyPressMask, &event))
        if (event.type == KeyPress) m_presses.push_back(event.xkey.keycode);
    std::vector<unsigned> presses;
    // The swap empties m_presses, so each press is returned once.
    presses.swap(m_presses);
    return presses;
}

}  // namespace x11test
