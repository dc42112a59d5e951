/*
 * Implements the harness that the x11 tests use to reach a running X server and the programs under
 * test. Desktop holds one Xlib connection: it reads root-window pixels into Captures, fakes
 * pointer and key input through XTEST, finds client windows by WM_NAME and reads their properties.
 * ColourBlocks, PrimaryMonitor, FocusWindow and HeldKey change the desktop in their constructors,
 * check the change has taken hold, and undo it when destroyed. Program, run_command, AdoptOrphans
 * and child_processes start, time, reap and inspect child processes, each pointed at the test
 * server through child_environment. wait_until is the polling loop that the rest use to wait for
 * the server or a child.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Read by child_environment to copy this process's environment into each child's.
extern char** environ;

namespace x11test {
namespace {

// Windows come and go while we walk the tree or read properties; Xlib's default
// handler would end the whole test run over such a race.
int ignore_error(::Display*, XErrorEvent*) { return 0; }

// Scales an 8-bit channel to a visual's channel mask, rounding to nearest. For a 5-bit mask 0xF800
// (shift 11, max 31), 128 gives (128*31+127)/255 = 16, shifted to 0x8000; for an 8-bit mask the
// value passes through unchanged.
unsigned long scale_to_mask(uint8_t value, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return ((value * max + 127) / 255) << shift;
}

// The inverse of scale_to_mask, also rounding to nearest: with 0xF800, field 16 gives
// (16*255+15)/31 = 132. So a round trip is exact only for 8-bit channels.
uint8_t scale_from_mask(unsigned long pixel, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// The current environment with DISPLAY pointing at our server, and without
// anything that would send Qt elsewhere than X.
std::vector<std::string> child_environment(const std::string& display_name) {
    // The inherited DISPLAY, QT_QPA_PLATFORM and WAYLAND_DISPLAY entries are dropped, so the two
    // appended below are the only ones of their names the child sees.
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("DISPLAY=") || text.starts_with("QT_QPA_PLATFORM=") ||
            text.starts_with("WAYLAND_DISPLAY="))
            continue;
        env.emplace_back(text);
    }
    env.push_back("DISPLAY=" + display_name);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// The pointers point into the strings, so the vector must outlive them and must not grow. The
// trailing null ends the list, as posix_spawn's argv and envp require.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends a child by pid: a polite request first, then no choice.
int end_child(pid_t pid, Clock::duration grace) {
    // Polls every 10ms until grace runs out and only then sends SIGKILL; a zero grace kills at
    // once. If waitpid fails, for instance because the child was already reaped, the status
    // returned is whatever it held, here 0.
    int status = 0;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) return status;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// The length is counted in 32-bit units, so at most 4096 bytes are read. Only 8-bit data becomes
// text: a missing property (type None), another format, or a failed request all give nullopt.
std::optional<std::string> property_bytes(::Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    if (type != None && format == 8 && data) text.emplace(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

}  // namespace

// Polls every 10ms, then checks once more after the deadline, so a zero deadline still evaluates
// the condition once.
bool wait_until(const std::function<bool()>& condition, Clock::duration deadline) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

std::ostream& operator<<(std::ostream& out, const Rgb& colour) { return out << '#' << hex_of(colour); }

// Seven bytes hold six upper-case hex digits and the NUL: {255,0,0} gives "FF0000", the form the
// tests expect on the clipboard.
std::string hex_of(const Rgb& colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

std::size_t Capture::count(const std::function<bool(const Rgb&)>& test) const {
    std::size_t n = 0;
    for (const Rgb& pixel : pixels) n += test(pixel) ? 1 : 0;
    return n;
}

// Packs each colour as 0xRRGGBB, counts it, and sorts the (count, colour) pairs in reverse, so the
// most frequent colours come first and ties go to the higher packed value. Only six are printed,
// e.g. "40x10: #000000 x300 #F0F0F0 x100 and 2 more colours".
std::string describe(const Capture& capture) {
    std::map<uint32_t, std::size_t> counts;
    for (const Rgb& c : capture.pixels) ++counts[uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b];
    std::vector<std::pair<std::size_t, uint32_t>> ranked;
    for (const auto& [colour, n] : counts) ranked.emplace_back(n, colour);
    std::sort(ranked.rbegin(), ranked.rend());
    std::ostringstream out;
    out << capture.width << "x" << capture.height << ":";
    for (std::size_t i = 0; i < ranked.size() && i < 6; ++i) {
        const uint32_t c = ranked[i].second;
        out << " " << Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)} << " x" << ranked[i].first;
    }
    if (ranked.size() > 6) out << " and " << ranked.size() - 6 << " more colours";
    return out.str();
}

// Takes the first whitespace-separated word of $DEVIV_X11_STATE/display. A missing variable or an
// empty file throws rather than returning an empty name.
std::string fixture_display_name() {
    const char* state = std::getenv("DEVIV_X11_STATE");
    if (!state || !*state) throw std::runtime_error("DEVIV_X11_STATE is not set; run these tests through ctest");
    std::ifstream file(std::string(state) + "/display");
    std::string name;
    if (!(file >> name)) throw std::runtime_error(std::string("no X server announced in ") + state + "/display");
    return name;
}

// The error handler is process-wide, so it covers every connection in this process. XTEST is
// needed for the fake pointer and key events. The display is closed before throwing because the
// destructor does not run for a constructor that throws.
Desktop::Desktop(const std::string& display_name) : m_name(display_name) {
    XSetErrorHandler(ignore_error);
    m_display = XOpenDisplay(display_name.c_str());
    if (!m_display) throw std::runtime_error("cannot open X display " + display_name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        throw std::runtime_error("the X server has no XTEST");
    }
    m_root = DefaultRootWindow(m_display);
    m_visual = DefaultVisual(m_display, DefaultScreen(m_display));
}

Desktop::~Desktop() {
    if (m_display) XCloseDisplay(m_display);
}

int Desktop::width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int Desktop::height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }
int Desktop::depth() const { return DefaultDepth(m_display, DefaultScreen(m_display)); }
bool Desktop::true_colour() const { return m_visual->c_class == TrueColor; }

// Asks only for active monitors. If several were marked primary the last one listed would win.
// Without RandR, or without a primary, the whole root is returned.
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
    if (!true_colour()) throw std::runtime_error("only TrueColor screens are supported");
    return scale_to_mask(colour.r, m_visual->red_mask) | scale_to_mask(colour.g, m_visual->green_mask) |
           scale_to_mask(colour.b, m_visual->blue_mask);
}

Rgb Desktop::rgb_of(unsigned long pixel) const {
    if (!true_colour()) throw std::runtime_error("only TrueColor screens are supported");
    return {scale_from_mask(pixel, m_visual->red_mask), scale_from_mask(pixel, m_visual->green_mask),
            scale_from_mask(pixel, m_visual->blue_mask)};
}

// Gives the raw pixel value, so it can be compared directly with a value from pixel_of, as
// ColourBlocks does, without converting colours back.
unsigned long Desktop::read_raw_pixel(Point p) const {
    XImage* image = XGetImage(m_display, m_root, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// Reads the root, so it sees whatever is on top at that spot. Pixels are stored row by row, index
// y*width + x. XGetImage refuses a rectangle that is not wholly on the screen, and the ignored
// error then surfaces as a null image and this throws.
Capture Desktop::read(const Rect& r) const {
    XImage* image = XGetImage(m_display, m_root, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    Capture capture{r.width, r.height, {}};
    capture.pixels.reserve(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) capture.pixels.push_back(rgb_of(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return capture;
}

// XSync makes sure the server has handled the motion before the caller reads anything that depends
// on it.
void Desktop::move_pointer(Point p) const {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), p.x, p.y, CurrentTime);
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

// Gives 0 for a keysym no key produces; HeldKey throws on that.
unsigned Desktop::keycode_of(unsigned long keysym) const { return XKeysymToKeycode(m_display, keysym); }

::Window Desktop::find_client(const std::string& caption) const {
    // Clients are children of the root, or of a window manager's frame.
    const std::function<::Window(::Window, int)> search = [&](::Window parent, int levels) -> ::Window {
        ::Window root = 0, up = 0, *children = nullptr;
        // A failed query, such as for a window destroyed meanwhile, ends this branch with 0
        // instead of an error.
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &up, &children, &count)) return 0;
        ::Window found = 0;
        // All children at this level are checked before any is descended into; the first whose
        // WM_NAME equals caption exactly wins, and a window without WM_NAME never matches.
        for (unsigned i = 0; i < count && !found; ++i)
            if (text_property(children[i], "WM_NAME") == caption) found = children[i];
        for (unsigned i = 0; i < count && !found && levels > 1; ++i) found = search(children[i], levels - 1);
        if (children) XFree(children);
        return found;
    };
    // Three levels reach a client inside a window manager's frame, even with one more wrapper
    // between them: root, frame, wrapper, client.
    return search(m_root, 3);
}

std::optional<std::string> Desktop::text_property(::Window window, const char* property) const {
    return property_bytes(m_display, window, XInternAtom(m_display, property, False));
}

// The four CARDINALs are left, right, top and bottom. Xlib hands 32-bit property data back as
// longs, hence the cast to long. Anything but exactly four CARDINALs gives nullopt.
std::optional<Margins> Desktop::frame_extents(::Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<Margins> margins;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        margins = Margins{values[0], values[1], values[2], values[3]};
    }
    if (data) XFree(data);
    return margins;
}

// The origin of the window's inside on the root, so a frame's border and title bar are not counted
// in it.
Point Desktop::origin_on_root(::Window window) const {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    return {x, y};
}

// Sent to the root with the substructure masks, so the window manager gets it as an EWMH close
// request for that window.
void Desktop::ask_to_close(::Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or similar: the user's own request
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

// The key goes down here and up in release or the destructor; release acts only while m_down is
// set, so calling it twice is harmless.
HeldKey::HeldKey(const Desktop& desktop, unsigned long keysym) : m_desktop(desktop), m_keycode(desktop.keycode_of(keysym)) {
    if (m_keycode == 0) throw std::runtime_error("no keycode for the keysym");
    m_desktop.key(m_keycode, true);
}

HeldKey::~HeldKey() { release(); }

void HeldKey::release() {
    if (!m_down) return;
    m_desktop.key(m_keycode, false);
    m_down = false;
}

// The key is pressed when the temporary is made and released when it leaves scope at the end of
// this function.
void tap_key(const Desktop& desktop, unsigned long keysym) { HeldKey key(desktop, keysym); }

// A single override-redirect parent spans the blocks' bounding box, so the window manager neither
// frames nor moves it; its gaps show black. Blocks {60,60,40,40} and {120,60,40,40} give a 100x40
// parent at 60,60, with children at 0,0 and 60,0 and a black strip 40 wide between them.
ColourBlocks::ColourBlocks(const Desktop& desktop, const std::vector<Block>& blocks) : m_desktop(desktop) {
    if (blocks.empty()) throw std::runtime_error("no blocks to paint");
    int left = blocks[0].rect.x, top = blocks[0].rect.y;
    int right = left + blocks[0].rect.width, bottom = top + blocks[0].rect.height;
    for (const Block& block : blocks) {
        left = std::min(left, block.rect.x);
        top = std::min(top, block.rect.y);
        right = std::max(right, block.rect.x + block.rect.width);
        bottom = std::max(bottom, block.rect.y + block.rect.height);
    }
    ::Display* display = desktop.display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    m_window = XCreateWindow(display, desktop.root(), left, top, right - left, bottom - top, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    for (const Block& block : blocks) {
        const ::Window child =
            XCreateSimpleWindow(display, m_window, block.rect.x - left, block.rect.y - top, block.rect.width,
                                block.rect.height, 0, 0, block.pixel);
        XMapWindow(display, child);
    }
    XMapRaised(display, m_window);
    XSync(display, False);
    // The server paints backgrounds on mapping; wait until they are on the screen.
    const bool painted = wait_until([&] {
        for (const Block& block : blocks)
            if (desktop.read_raw_pixel(block.rect.centre()) != block.pixel) return false;
        return true;
    });
    if (!painted) {
        // Cleaned up here because a constructor that throws never reaches the destructor.
        XDestroyWindow(display, m_window);
        XSync(display, False);
        throw std::runtime_error("the colour blocks did not reach the screen");
    }
}

ColourBlocks::~ColourBlocks() {
    // Destroying the parent destroys the block windows inside it as well.
    XDestroyWindow(m_desktop.display(), m_window);
    XSync(m_desktop.display(), False);
}

// Adds a RandR monitor named by an atom and marked primary, then reads it back through
// primary_monitor. If the server did not take it, the monitor is deleted again and this throws.
PrimaryMonitor::PrimaryMonitor(const Desktop& desktop, const Rect& rect) : m_desktop(desktop) {
    ::Display* display = desktop.display();
    m_name = XInternAtom(display, "DEVIV-X11-TEST", False);
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    if (!monitor) throw std::runtime_error("cannot allocate a RandR monitor");
    monitor->name = m_name;
    monitor->primary = True;
    monitor->x = rect.x;
    monitor->y = rect.y;
    monitor->width = rect.width;
    monitor->height = rect.height;
    // Millimetres at 96 pixels per inch, 25.4 mm each: 1280 pixels give 1280*254/960 = 338.
    monitor->mwidth = rect.width * 254 / 960;  // 96 dots per inch
    monitor->mheight = rect.height * 254 / 960;
    XRRSetMonitor(display, desktop.root(), monitor);
    XRRFreeMonitors(monitor);
    XSync(display, False);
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

// A managed window: the position and size hints are marked as user-set so the window manager keeps
// the given place, and the input hint lets it take focus. Key presses on it are selected so
// key_presses can collect them.
FocusWindow::FocusWindow(const Desktop& desktop, const Rect& rect) : m_desktop(desktop) {
    ::Display* display = desktop.display();
    const int number = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, desktop.root(), rect.x, rect.y, rect.width, rect.height, 0,
                                   BlackPixel(display, number), WhitePixel(display, number));
    XStoreName(display, m_window, "deviv x11 test: focused window");
    // Placed where we say, so that it covers neither the blocks nor the picker.
    XSizeHints size{};
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = rect.x;
    size.y = rect.y;
    size.width = rect.width;
    size.height = rect.height;
    XSetWMNormalHints(display, m_window, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, m_window, &hints);
    XSelectInput(display, m_window, KeyPressMask);
    XMapRaised(display, m_window);
    XSync(display, False);
    // Mapped first by the window manager, so this waits until the server reports it viewable.
    const bool viewable = wait_until([&] {
        XWindowAttributes attributes{};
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

// Only focus on this exact window counts; focus on a child of it or on its frame does not.
bool FocusWindow::has_focus() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_desktop.display(), &focus, &revert);
    return focus == m_window;
}

void FocusWindow::take_focus() const {
    ::Display* display = m_desktop.display();
    // Ask the window manager, as a pager would, and set it ourselves as well:
    // without a window manager only the latter works.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source indication 2, as a pager sends, which a window manager acts on more readily than a
    // request from an application.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, m_desktop.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSetInputFocus(display, m_window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// XSync first, so that presses the server has already sent are in the queue. Only this window's
// KeyPress events are taken. Each call returns the presses since the previous call and clears
// them.
std::vector<unsigned> FocusWindow::key_presses() {
    ::Display* display = m_desktop.display();
    XSync(display, False);
    XEvent event;
    while (XCheckWindowEvent(display, m_window, KeyPressMask, &event))
        if (event.type == KeyPress) m_presses.push_back(event.xkey.keycode);
    std::vector<unsigned> presses;
    presses.swap(m_presses);
    return presses;
}

// stdin is /dev/null, and stdout goes to the log, truncated. stderr is then duplicated from
// stdout, so both streams interleave in one file; the dup must come after the open. No PATH search
// is made, and the only argument is the path itself.
Program::Program(const std::string& path, const std::string& display_name, const std::string& log_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args{path};
    std::vector<std::string> env = child_environment(display_name);
    std::vector<char*> argv = c_strings(args), envp = c_strings(env);
    const int error = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
}

Program::~Program() { stop(); }

// The status is kept once the child is reaped, because a second waitpid on a reaped pid would fail
// and the status would be lost.
bool Program::running() {
    if (m_status) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        return false;
    }
    return true;
}

void Program::stop() {
    if (running()) m_status = end_child(m_pid, 3s);
}

void Program::send_signal(int signal) {
    if (running()) kill(m_pid, signal);
}

// Gives nullopt if the child still runs at the deadline; a zero deadline checks once.
std::optional<int> Program::wait_for_exit(Clock::duration deadline) {
    wait_until([&] { return !running(); }, deadline);
    return m_status;
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

// As a child subreaper, this process adopts grandchildren whose parent has ended, so
// child_processes can see them. The earlier setting is restored on destruction.
AdoptOrphans::AdoptOrphans() {
    prctl(PR_GET_CHILD_SUBREAPER, &m_before);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw std::runtime_error("cannot become a child subreaper");
}

AdoptOrphans::~AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, m_before); }

// Lists each process whose parent is this one, zombies included, as "pid name state", e.g. "1234
// deviv Z". A /proc that cannot be read gives an empty list.
std::vector<std::string> child_processes() {
    std::vector<std::string> children;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;  // gone meanwhile
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == self) children.push_back(pid + " " + stat.substr(open + 1, close - open - 1) + " " + state);
    }
    return children;
}

// Collects stdout through a pipe and discards stderr. One deadline covers both reading and
// reaping. On pipe or spawn failure, or if the command has not closed its output and exited by the
// deadline, exit_status keeps its default. A command ended by a signal also gives -1.
Output run_command(const std::vector<std::string>& command, const std::string& display_name,
                   Clock::duration deadline) {
    Output output;
    int pipe_ends[2];
    // O_CLOEXEC keeps the read end out of the child; the dup onto stdout gives the child a copy
    // without the flag.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = command;
    std::vector<std::string> env = child_environment(display_name);
    std::vector<char*> argv = c_strings(args), envp = c_strings(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, end of file comes once the command, and anything it left
    // holding the pipe, closes its output.
    close(pipe_ends[1]);
    if (error != 0) {
        close(pipe_ends[0]);
        return output;
    }
    const auto end = Clock::now() + deadline;
    bool finished = false;
    while (Clock::now() < end) {
        pollfd readable{pipe_ends[0], POLLIN, 0};
        if (poll(&readable, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        // A read error ends the reading just as end of file does.
        if (got <= 0) {
            finished = true;  // end of file: the command closed its output
            break;
        }
        output.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    bool exited = false;
    while (finished && Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (!exited) {
        end_child(pid, 0s);
        return output;  // exit_status stays -1: it hung
    }
    output.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// nullopt when xclip fails, such as when no client owns the clipboard.
std::optional<std::string> read_clipboard(const std::string& display_name) {
    const Output result = run_command({"xclip", "-o", "-selection", "clipboard"}, display_name);
    if (result.exit_status != 0) return std::nullopt;
    return result.out;
}

void save_screenshot(const std::string& display_name, const std::string& path) {
    // The result is ignored, so a missing or failing import never fails a test.
    run_command({"import", "-window", "root", path}, display_name, 10s);
}

}  // namespace x11test
