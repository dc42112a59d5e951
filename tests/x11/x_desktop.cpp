/*
 * Gives a test its own X connection: it opens the display named by the fixture's state file,
 * converts between TrueColor pixel values and 8-bit channels, reads root or window pixels through
 * XGetImage, fakes pointer, button and key input through XTest, and reads the window manager's
 * properties on other clients' windows. Besides the display name, only the connection, root window
 * and default visual are kept from construction, and every other query goes to the server when
 * called. Each input call ends in XSync, so the server has handled the fake event before the call
 * returns. HeldKey presses a key when it is built and releases it at most once, from release() or
 * its destructor.
 */
#include "x_desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace x11test {
namespace {

// Windows come and go while we walk the tree or read properties; Xlib's default
// handler would end the whole test run over such a race.
int ignore_error(::Display*, XErrorEvent*) { return 0; }

// Rounds an 8-bit channel onto the mask's field. For a 5-bit mask 0xF800 the shift is 11 and max
// is 31, so 255 gives (7905+127)/255 = 31, which becomes 0xF800, and 128 gives 4095/255 = 16.
unsigned long scale_to_mask(uint8_t value, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return ((value * max + 127) / 255) << shift;
}

// The inverse rounding. For mask 0xF800 and pixel 0x8000 the field is 16, and (4080+15)/31 gives
// 132, so 128 does not come back exactly from a 5-bit field. With 8-bit masks the round trip
// returns the same value.
uint8_t scale_from_mask(unsigned long pixel, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Reads up to 1024 32-bit units (4096 bytes) of a property of any type. It yields text only for
// format 8, and nothing when the request fails, the property is absent (type None) or it has
// another format.
std::optional<std::string> property_bytes(::Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    // The length is taken from count rather than from a terminator, so embedded NULs stay in the
    // string.
    if (type != None && format == 8 && data) text.emplace(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

}  // namespace

// Takes the first whitespace-delimited word of the file, and throws if the variable is empty or
// the file gives no word.
std::string fixture_display_name() {
    const char* state = std::getenv("DEVIV_X11_STATE");
    if (!state || !*state) throw std::runtime_error("DEVIV_X11_STATE is not set; run these tests through ctest");
    std::ifstream file(std::string(state) + "/display");
    std::string name;
    if (!(file >> name)) throw std::runtime_error(std::string("no X server announced in ") + state + "/display");
    return name;
}

Desktop::Desktop(const std::string& display_name) : m_name(display_name) {
    // The handler is process-wide and is installed before the connection opens, so it covers every
    // request made afterwards.
    XSetErrorHandler(ignore_error);
    m_display = XOpenDisplay(display_name.c_str());
    if (!m_display) throw std::runtime_error("cannot open X display " + display_name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        // The destructor does not run when a constructor throws, so the connection is closed here
        // by hand.
        XCloseDisplay(m_display);
        throw std::runtime_error("the X server has no XTEST");
    }
    m_root = DefaultRootWindow(m_display);
    m_visual = DefaultVisual(m_display, DefaultScreen(m_display));
}

Desktop::~Desktop() {
    if (m_display) XCloseDisplay(m_display);
}

// Asked of the server each time: the root changes size with the monitors.
XWindowAttributes Desktop::root_attributes() const {
    XWindowAttributes root{};
    XGetWindowAttributes(m_display, m_root, &root);
    return root;
}
int Desktop::width() const { return root_attributes().width; }
int Desktop::height() const { return root_attributes().height; }
int Desktop::depth() const { return DefaultDepth(m_display, DefaultScreen(m_display)); }
bool Desktop::true_colour() const { return m_visual->c_class == TrueColor; }

// Asks for active monitors only. If several are flagged primary, the last one in the list wins
// because the loop does not stop. Without RandR it returns the whole root.
Rect Desktop::primary_monitor() const {
    Rect whole{0, 0, width(), height()};
    int event = 0, error = 0;
    if (!XRRQueryExtension(m_display, &event, &error)) return whole;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(m_display, m_root, True, &count);
    Rect found = whole;
    bool have_primary = false;
    for (int i = 0; i < count; ++i) {
        if (monitors[i].primary) {
            found = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
            have_primary = true;
        }
    }
    if (monitors) XRRFreeMonitors(monitors);
    // Without a primary the program measures from the root's origin, and the
    // monitor there is the whole screen on a single-monitor server.
    return have_primary ? found : whole;
}

unsigned long Desktop::pixel_of(const Rgb& colour) const {
    // The channel masks describe pixel values only for TrueColor visuals, so other classes are
    // refused.
    if (!true_colour()) throw std::runtime_error("only TrueColor screens are supported");
    return scale_to_mask(colour.r, m_visual->red_mask) | scale_to_mask(colour.g, m_visual->green_mask) |
           scale_to_mask(colour.b, m_visual->blue_mask);
}

Rgb Desktop::rgb_of(unsigned long pixel) const {
    if (!true_colour()) throw std::runtime_error("only TrueColor screens are supported");
    return {scale_from_mask(pixel, m_visual->red_mask), scale_from_mask(pixel, m_visual->green_mask),
            scale_from_mask(pixel, m_visual->blue_mask)};
}

unsigned long Desktop::read_raw_pixel(Point p) const {
    // A point outside the root makes XGetImage return null (the error itself is swallowed by
    // ignore_error), and this throws.
    XImage* image = XGetImage(m_display, m_root, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

Capture Desktop::read(const Rect& r) const { return read_window(m_root, r); }

Capture Desktop::read_window(::Window window, const Rect& r) const {
    XImage* image = XGetImage(m_display, window, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    Capture capture{r.width, r.height, {}};
    // Pixels are stored row by row, so the pixel at (x, y) sits at index y * width + x.
    capture.pixels.reserve(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) capture.pixels.push_back(rgb_of(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return capture;
}

void Desktop::move_pointer(Point p) const {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), p.x, p.y, CurrentTime);
    // The sync makes a following pointer() or read() see the server after the motion.
    XSync(m_display, False);
}

Point Desktop::pointer() const {
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(m_display, m_root, &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

void Desktop::key(unsigned keycode, bool press) const {
    XTestFakeKeyEvent(m_display, keycode, press ? True : False, CurrentTime);
    XSync(m_display, False);
}

// Moves first, then sends press and release back to back with a single sync, so nothing waits
// between the two button events.
void Desktop::click(Point p) const {
    move_pointer(p);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

// Returns 0 when no key produces the keysym; HeldKey rejects that value.
unsigned Desktop::keycode_of(unsigned long keysym) const { return XKeysymToKeycode(m_display, keysym); }

::Window Desktop::find_client(const std::string& caption) const {
    // Clients are children of the root, or of a window manager's frame.
    const std::function<::Window(::Window, int)> search = [&](::Window parent, int levels) -> ::Window {
        ::Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        // A failed query, for example on a window that has just gone, ends this branch with 0.
        if (!XQueryTree(m_display, parent, &root, &up, &children, &count)) return 0;
        ::Window found = 0;
        // Every child's WM_NAME is compared before any child is descended into, so a match nearer
        // the root wins.
        for (unsigned i = 0; i < count && !found; ++i)
            if (text_property(children[i], "WM_NAME") == caption) found = children[i];
        // Starting from 3 levels, the search reaches the root's children, their children and their
        // grandchildren, which covers a client inside a frame or inside a frame's inner parent.
        for (unsigned i = 0; i < count && !found && levels > 1; ++i) found = search(children[i], levels - 1);
        if (children) XFree(children);
        return found;
    };
    return search(m_root, 3);
}

std::optional<std::string> Desktop::text_property(::Window window, const char* property) const {
    // With only_if_exists False, XInternAtom creates the atom if it is missing instead of
    // returning None.
    return property_bytes(m_display, window, XInternAtom(m_display, property, False));
}

std::optional<Margins> Desktop::frame_extents(::Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<Margins> margins;
    // Exactly four CARDINALs of format 32 are required; any other shape yields nothing.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib returns format-32 data as an array of long.
        const auto* values = reinterpret_cast<const long*>(data);
        margins = Margins{values[0], values[1], values[2], values[3]};
    }
    if (data) XFree(data);
    return margins;
}

Point Desktop::origin_on_root(::Window window) const {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    return {x, y};
}

// Example: a window whose origin is at (100, 50), sized 400x300, with extents left 2, right 2, top
// 24 and bottom 2 gives {98, 26, 404, 326}.
Rect Desktop::outer_rect(::Window window) const {
    XWindowAttributes attributes{};
    // A window that is gone yields a value-initialised Rect.
    if (!XGetWindowAttributes(m_display, window, &attributes)) return {};
    const Point origin = origin_on_root(window);
    const Margins frame = frame_extents(window).value_or(Margins{});
    return {origin.x - static_cast<int>(frame.left), origin.y - static_cast<int>(frame.top),
            attributes.width + static_cast<int>(frame.left + frame.right),
            attributes.height + static_cast<int>(frame.top + frame.bottom)};
}

std::optional<int> Desktop::map_state(::Window window) const {
    XWindowAttributes attributes{};
    // Failure here, for example on a destroyed window, is how "gone" is detected.
    if (!XGetWindowAttributes(m_display, window, &attributes)) return std::nullopt;
    return attributes.map_state;
}

std::optional<long> Desktop::wm_state(::Window window) const {
    const Atom wm_state = XInternAtom(m_display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<long> state;
    // The property's type is the WM_STATE atom itself. Only the first long, the state, is read,
    // and the icon window that follows it is ignored.
    if (XGetWindowProperty(m_display, window, wm_state, 0, 2, False, wm_state, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == wm_state && format == 32 && count >= 1)
        state = reinterpret_cast<const long*>(data)[0];
    if (data) XFree(data);
    return state;
}

std::vector<std::string> Desktop::atom_names(::Window window, const char* property) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    // At most 64 atoms are read. An atom whose name cannot be fetched contributes an empty string,
    // so the count still matches the property.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &remaining, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(m_display, atoms[i]);
            names.emplace_back(name ? name : "");
            if (name) XFree(name);
        }
    }
    if (data) XFree(data);
    return names;
}

std::vector<::Window> Desktop::client_stacking() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<::Window> windows;
    // The list is read from the root and is limited to 1024 windows.
    if (XGetWindowProperty(m_display, m_root, XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const long*>(data);  // Xlib hands out format 32 as longs
        windows.assign(ids, ids + count);
    }
    if (data) XFree(data);
    return windows;
}

void Desktop::ask_to_move(::Window window, Point outer_top_left) const {
    // Value-initialising the event leaves the width and height fields at 0; they are unused
    // because bits 10 and 11 (width and height given) are not set.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // North-west gravity places the frame's corner; x and y given; from a pager.
    event.xclient.data.l[0] = NorthWestGravity | 1 << 8 | 1 << 9 | 2 << 12;
    event.xclient.data.l[1] = outer_top_left.x;
    event.xclient.data.l[2] = outer_top_left.y;
    // Sent to the root with both substructure masks so that the window manager, which selects
    // SubstructureRedirect on the root, receives the request.
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

void Desktop::ask_to_close(::Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    // The first data field is the request's timestamp; CurrentTime stands for "now".
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or similar: the user's own request
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

HeldKey::HeldKey(const Desktop& desktop, unsigned long keysym) : m_desktop(desktop), m_keycode(desktop.keycode_of(keysym)) {
    // The throw comes before the press, and a constructor that throws runs no destructor, so no
    // key is left down.
    if (m_keycode == 0) throw std::runtime_error("no keycode for the keysym");
    m_desktop.key(m_keycode, true);
}

HeldKey::~HeldKey() { release(); }

void HeldKey::release() {
    // m_down makes a release followed by the destructor send only one key-up.
    if (!m_down) return;
    m_desktop.key(m_keycode, false);
    m_down = false;
}

// Building and destroying a HeldKey at once gives a synced press followed by a synced release.
void tap_key(const Desktop& desktop, unsigned long keysym) { HeldKey key(desktop, keysym); }

}  // namespace x11test
