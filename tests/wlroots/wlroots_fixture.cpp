/*
 * Runs the picker tests against sway by reaching Xwayland directly and by spawning Wayland-side
 * tools. make_desktop connects to the session's Xwayland display and the tests' pointer socket.
 * SetUp runs the generic picker setup, waits until sway's tree and the X client origin both agree
 * with the position the program stored in WM_NORMAL_HINTS, and only then points captures at the
 * picker window. Keys go through wtype, sway commands through swaymsg, screenshots through grim
 * and sway's window list through a helper program; each gets only the session variables it needs,
 * set through env, and runs with the desktop's display name and a 10s argument to run_command.
 */
#include "wlroots_fixture.h"

#include <cstdlib>
#include <sstream>

#include "commands.h"
#include "spawning.h"

#include <spawn.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace wlroots_test {

std::unique_ptr<Desktop> WlrootsPicker::make_desktop() const {
    // sway's Xwayland lets root in by its local user name, without a cookie.
    unsetenv("XAUTHORITY");
    return std::make_unique<wayland_test::WaylandDesktop>(session().value("DISPLAY"), session().pointer_socket());
}

// The program gets the session's environment as it stands, not the test process's own.
std::vector<std::string> WlrootsPicker::program_environment() const { return session().environment(); }

// Not Companions' own, which waits for the window manager's frame: sway
// frames no X11 window, nor says it does (_NET_FRAME_EXTENTS).
void WlrootsPicker::SetUp() {
    // A fatal failure in this grandparent setup leaves window_ unusable, hence the early return
    // before anything reads it.
    PickerFixture::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    if (HasFatalFailure()) return;
    // sway places the picker when it maps it, then the program puts it back at
    // its own place: read from there on.
    const std::optional<Point> place = placed_by_program(window_);
    // ASSERT_TRUE returns from SetUp on failure, so place is dereferenced below only when it holds
    // a value.
    ASSERT_TRUE(place) << "the program told no place for the picker";
    std::optional<SwayWindow> held;
    // Both views must match because sway first places the window itself at map time: if sway holds
    // it at 0,0 while the hints say 100,50, polling goes on until the program has moved it back.
    ASSERT_TRUE(wait_until([&] {
        held = sway_window(window_);
        const Point origin = client_origin();
        return held && held->rect.x == place->x && held->rect.y == place->y && origin.x == place->x &&
               origin.y == place->y;
    })) << "the picker never stood at " << print(*place) << "; sway holds it at "
        << (held ? print(Point{held->rect.x, held->rect.y}) : std::string("no place"));
    // Its windows may lie under the native window: read as they draw themselves.
    wayland().read_from({window_});
}

void WlrootsPicker::TearDown() {
    save_picker_window();
    Companions::TearDown();
}

void WlrootsPicker::hover(Point p) {
    // The expected colour comes from the pattern before the move, so the wait can only succeed
    // once a pick has read the new pixel, not on whatever the swatch already showed.
    const Rgb colour = pattern_colour(p);
    desktop_->move_pointer(p);
    ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }))
        << "the swatch did not take " << colour << " from under the pointer at " << print(p) << "; it shows "
        << describe(swatch()) << "; see " << artefact("deviv.log");
}

void WlrootsPicker::type_key(const std::string& name) const {
    const x11test::Output typed =
        run_command({"env", "WAYLAND_DISPLAY=" + session().value("WAYLAND_DISPLAY"),
                     "XDG_RUNTIME_DIR=" + session().value("XDG_RUNTIME_DIR"), "wtype", "-k", name},
                    desktop_->name(), 10s);
    // A failure here is fatal only to this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test.
    ASSERT_EQ(typed.exit_status, 0) << "wtype -k " << name << " failed";
}

pid_t WlrootsPicker::hold_key(const std::string& name) const {
    // -P presses the key without releasing it, and -s 3600000 keeps wtype asleep for an hour in
    // milliseconds, so the key stays down until release_key ends the child.
    std::vector<std::string> argv{"env", "WAYLAND_DISPLAY=" + session().value("WAYLAND_DISPLAY"),
                                  "XDG_RUNTIME_DIR=" + session().value("XDG_RUNTIME_DIR"), "wtype", "-P", name, "-s",
                                  "3600000"};
    std::vector<std::string> environment = child_environment(desktop_->name());
    pid_t pid = -1;
    // The vectors from c_strings are temporaries that live until the end of this full expression,
    // so their pointers stay valid for the whole call; a failed spawn yields -1 and no child.
    if (posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, c_strings(argv).data(),
                     c_strings(environment).data()) != 0)
        return -1;
    return pid;
}

void WlrootsPicker::release_key(pid_t holder) { end_child(holder, 2s); }

bool WlrootsPicker::sway_command(const std::string& command) const {
    // "--" keeps a command that begins with a dash from being read as a swaymsg option; only exit
    // status 0 counts as accepted.
    return run_command({"env", "SWAYSOCK=" + session().value("SWAYSOCK"), "swaymsg", "-q", "--", command},
                       desktop_->name(), 10s)
               .exit_status == 0;
}

int WlrootsPicker::ask_running_picker(const std::string& option) const {
    return run_command({"env", "DBUS_SESSION_BUS_ADDRESS=" + session().value("DBUS_SESSION_BUS_ADDRESS"), DEVIV_PROGRAM,
                        option},
                       desktop_->name(), 10s)
        .exit_status;
}

::Window WlrootsPicker::open_magnifier() {
    const Point strip = on_root(kStripLabel);
    ::Display* display = desktop_->display();
    XTestFakeMotionEvent(display, DefaultScreen(display), strip.x, strip.y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    // XSync makes sure the fake motion and click have reached the server before the wait starts
    // looking for the window.
    XSync(display, False);
    ::Window magnifier = 0;
    EXPECT_TRUE(wait_until([&] {
        magnifier = desktop_->find_client(kMagnifier.caption);
        return magnifier && desktop_->map_state(magnifier) == IsViewable;
    })) << "no viewable magnifier after a click on the strip";
    // Read before the picker: the magnifier stands over its bottom edge.
    wayland().read_from({magnifier, window_});
    // The EXPECT above does not stop the test, so this may return 0 when no viewable magnifier
    // turned up in time.
    return magnifier;
}

std::optional<Point> WlrootsPicker::placed_by_program(::Window window) const {
    XSizeHints hints{};
    long supplied = 0;
    // Nothing comes back when the hints cannot be read or when neither USPosition nor PPosition is
    // set, since x and y then carry no position.
    if (!XGetWMNormalHints(desktop_->display(), window, &hints, &supplied) || !(hints.flags & (USPosition | PPosition)))
        return std::nullopt;
    return Point{hints.x, hints.y};
}

std::optional<WlrootsPicker::SwayWindow> WlrootsPicker::sway_window(::Window window) const {
    const x11test::Output listed = run_command(
        {"env", "SWAYSOCK=" + session().value("SWAYSOCK"), DEVIV_SWAY_WINDOWS}, desktop_->name(), 10s);
    std::istringstream lines(listed.out);
    unsigned long id = 0;
    SwayWindow found;
    int visible = 0;
    // Each record is "id x y width height visible"; parsing stops at the first token that does not
    // fit, and the first record whose id matches wins.
    while (lines >> id >> found.rect.x >> found.rect.y >> found.rect.width >> found.rect.height >> visible)
        if (id == window) {
            found.visible = visible != 0;
            return found;
        }
    return std::nullopt;
}

Capture WlrootsPicker::screen(const Rect& rect) const {
    // grim's -g format, for example {10, 20, 300, 200} becomes "10,20 300x200".
    const std::string geometry = std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                 std::to_string(rect.width) + "x" + std::to_string(rect.height);
    const x11test::Output shot =
        run_command({"env", "WAYLAND_DISPLAY=" + session().value("WAYLAND_DISPLAY"),
                     "XDG_RUNTIME_DIR=" + session().value("XDG_RUNTIME_DIR"), "grim", "-t", "ppm", "-g", geometry, "-"},
                    desktop_->name(), 10s);
    Capture capture;
    // P6, width, height, 255, one whitespace byte, then RGB rows.
    std::istringstream header(shot.out);
    std::string magic;
    int maximum = 0;
    if (!(header >> magic >> capture.width >> capture.height >> maximum) || magic != "P6" || maximum != 255)
        return {};
    // tellg stands just after the maximum value, on the single whitespace byte; +1 steps over it
    // to the first pixel byte.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t count = static_cast<std::size_t>(capture.width) * static_cast<std::size_t>(capture.height);
    // A short read yields an empty capture rather than a partial one; a 300x200 capture needs
    // start + 180000 bytes.
    if (shot.out.size() < start + count * 3) return {};
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(shot.out[start + i * 3 + k]); };
        capture.pixels.push_back({byte(0), byte(1), byte(2)});
    }
    return capture;
}

// The pointer moved onto another colour while the readouts keep the place
// where the pick ended: a copy asked from outside copies that place's colour.
void WlrootsPicker::expect_pick_ended_at(Point last) {
    const Point elsewhere{last.x + 200, last.y + 150};
    desktop_->move_pointer(elsewhere);
    ASSERT_EQ(ask_running_picker("--copy"), 0);
    // The expected hex comes from last, not from elsewhere, so a copy that followed the pointer
    // would fail.
    expect_clipboard(hex_of(pattern_colour(last)));
}

}  // namespace wlroots_test
