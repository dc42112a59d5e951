/*
 * Gives tests a Wayland desktop seen through Xwayland. Pointer moves, clicks and keys go as
 * one-line commands over a Unix socket to a driver that must answer each with "ok". Screen reads
 * find the X11 window holding a rectangle and read that window's own contents. The constructor
 * connects once, and every later command writes and then blocks on the reply. pointer() returns
 * the last point sent, not Xwayland's view; after move_to_device_pixel it is -1,-1.
 */
#include "wayland_desktop.h"

#include "waiting.h"

#include <X11/XKBlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace wayland_test {

using x11test::Capture;
using x11test::Point;
using x11test::Rect;

WaylandDesktop::WaylandDesktop(const std::string& display_name, const std::string& pointer_socket)
    : Desktop(display_name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit sun_path, so a path of exactly the array's size is
    // refused before strcpy.
    if (pointer_socket.size() >= sizeof address.sun_path) throw std::runtime_error("pointer socket path too long");
    std::strcpy(address.sun_path, pointer_socket.c_str());
    // SOCK_CLOEXEC closes this descriptor in any program the test process execs, such as xclip.
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Closes only a socket that was opened, so a failed connect leaves no descriptor behind.
        if (m_socket >= 0) close(m_socket);
        throw std::runtime_error("cannot reach the pointer driver at " + pointer_socket);
    }
}

WaylandDesktop::~WaylandDesktop() {
    if (m_socket >= 0) close(m_socket);
}

// One line out, one line back: "ok", or "error" and why.
void WaylandDesktop::command(const std::string& line) const {
    const std::string sent = line + "\n";
    if (::write(m_socket, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
        throw std::runtime_error("the pointer driver went away");
    std::string answer;
    char c = 0;
    while (::read(m_socket, &c, 1) == 1 && c != '\n') answer += c;
    if (answer != "ok") throw std::runtime_error("pointer driver, \"" + line + "\": " + answer);
}

void WaylandDesktop::move_pointer(Point p) const {
    command("move " + std::to_string(p.x) + " " + std::to_string(p.y));
    m_pointer = p;
}

void WaylandDesktop::move_to_device_pixel(int monitor, int x, int y) const {
    command("pixel " + std::to_string(monitor) + " " + std::to_string(x) + " " + std::to_string(y));
    m_pointer = {-1, -1};
}

void WaylandDesktop::lay_out(const std::string& monitors) const { command("layout " + monitors); }

Point WaylandDesktop::pointer() const { return m_pointer; }

void WaylandDesktop::key(unsigned keycode, bool press) const {
    // mutter takes keysyms; Xwayland's keymap is the compositor's.
    const KeySym keysym = XkbKeycodeToKeysym(display(), static_cast<KeyCode>(keycode), 0, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%lx", press ? "down" : "up", keysym);
    command(text);
}

std::optional<Point> WaylandDesktop::wait_for_xwayland_pointer(Point p) const {
    Point known;
    if (x11test::wait_until([&] {
            known = xwayland_pointer();
            return known.x == p.x && known.y == p.y;
        }))
        return std::nullopt;
    return known;
}

void WaylandDesktop::click(Point p) const {
    move_pointer(p);
    // mutter hands the pointer to the surface under it when it next repicks,
    // which a busy compositor does late: a press sent before that goes to the
    // surface the pointer was over.
    wait_for_xwayland_pointer(p);
    click_here();
}

void WaylandDesktop::click_here(const std::string& button) const { command("click " + button); }

bool WaylandDesktop::holds(::Window window, const Rect& r) const {
    XWindowAttributes attributes{};
    // Unmapped, unviewable and InputOnly windows never hold anything, since they have no contents
    // to read.
    if (!XGetWindowAttributes(display(), window, &attributes) || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
        return false;
    const Point origin = origin_on_root(window);
    // The edges are inclusive: a 1x1 rectangle at origin.x+width-1 fits, and one at origin.x+width
    // does not.
    return r.x >= origin.x && r.y >= origin.y && r.x + r.width <= origin.x + attributes.width &&
           r.y + r.height <= origin.y + attributes.height;
}

::Window WaylandDesktop::innermost_holding(::Window parent, const Rect& r) const {
    for (;;) {
        ::Window root_return = 0, parent_return = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display(), parent, &root_return, &parent_return, &children, &count)) return parent;
        ::Window inner = 0;
        // XQueryTree lists children bottom to top, so counting down tries the topmost first and
        // stops at the first that holds the rectangle.
        for (unsigned i = count; i-- > 0 && !inner;)  // topmost first
            if (holds(children[i], r)) inner = children[i];
        if (children) XFree(children);
        // No child holds the whole rectangle, so this parent is the innermost window that does.
        if (!inner) return parent;
        parent = inner;
    }
}

::Window WaylandDesktop::window_holding(const Rect& r) const {
    // Windows given to read_from win even when something covers them.
    for (::Window window : m_read_from)
        if (holds(window, r)) return innermost_holding(window, r);
    const ::Window holder = innermost_holding(root(), r);
    // The rootless server's root has nothing to read, so finding only the root counts as no
    // window.
    return holder == root() ? 0 : holder;
}

Capture WaylandDesktop::read(const Rect& r) const {
    const ::Window window = window_holding(r);
    if (!window)
        throw std::runtime_error("no X11 window holds " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                                 " at " + std::to_string(r.x) + "," + std::to_string(r.y));
    const Point origin = origin_on_root(window);
    // The window's origin is subtracted so the rectangle is in the window's own coordinates.
    return read_window(window, {r.x - origin.x, r.y - origin.y, r.width, r.height});
}

unsigned long WaylandDesktop::read_raw_pixel(Point p) const { return pixel_of(read({p.x, p.y, 1, 1}).pixels[0]); }

std::vector<::Window> WaylandDesktop::viewable_clients(const std::string& caption) const {
    std::vector<::Window> found;
    const std::function<void(::Window, int)> search = [&](::Window parent, int levels) {
        ::Window root_return = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display(), parent, &root_return, &up, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            if (text_property(children[i], "WM_NAME") == caption && map_state(children[i]) == IsViewable)
                found.push_back(children[i]);
            if (levels > 1) search(children[i], levels - 1);
        }
        if (children) XFree(children);
    };
    // Three levels reach a client under a frame: the root, then the frame, then the client.
    search(root(), 3);
    return found;
}

}  // namespace wayland_test
