/*
 * Carries out the KDE fixture's declarations. KdeDesktop turns key presses into fake_input command
 * lines. KdePicker tracks deviv's screen-cast token file by its inode, asks kglobalaccel over
 * gdbus which keys it holds, checks positions against the X11 reference, types chords, and reads
 * keyboard focus from both the native window's event log and X11's active window. SetUp runs the
 * Wayland setup and then waits for the cast. before_start must record the inode before each start,
 * so that wait_for_cast can tell the program's own write from a file left over.
 */
#include "kde_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "commands.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace kde_test {

void KdeDesktop::key(unsigned keycode, bool press) const {
    // fake_input takes evdev codes, which are X keycodes less 8: X keycode 54 goes out as "press
    // 46".
    command((press ? "press " : "release ") + std::to_string(keycode - 8));
}

std::optional<Point> KdeDesktop::wait_for_xwayland_pointer(Point p) const {
    Point known;
    // wait_until succeeding gives nullopt, so nullopt means Xwayland reached the point; on a
    // timeout the last place Xwayland reported comes back instead.
    if (wait_until([&] {
            move_pointer(p);
            known = xwayland_pointer();
            return known.x == p.x && known.y == p.y;
        }))
        return std::nullopt;
    return known;
}

std::unique_ptr<Desktop> KdePicker::make_desktop() const {
    return std::make_unique<KdeDesktop>(session().value("DISPLAY"), session().pointer_socket());
}

void KdePicker::SetUp() {
    WaylandPicker::SetUp();
    // A fatal failure in the base setup leaves no program to wait for.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(wait_for_cast());
}

ino_t KdePicker::token_inode() const {
    struct stat status {};
    // A failed stat, as when the file does not exist, gives 0, which wait_for_cast treats as no
    // new file.
    return stat(token_file().c_str(), &status) == 0 ? status.st_ino : 0;
}

void KdePicker::wait_for_cast() {
    // Both conditions are needed: a new inode shows the file was created again since before_start,
    // and kept_token shows it can be read.
    ASSERT_TRUE(wait_until([&] { return token_inode() != token_inode_before_ && kept_token(); }, 20s))
        << "the cast did not start: the token file was not written anew; see the program's log in "
        << artefact("");
}

void KdePicker::restart_with_cast(const std::string& log_suffix) {
    // The baseline inode must be taken before the restart, or the new program's write could count
    // as the old file.
    before_start();
    ASSERT_NO_FATAL_FAILURE(restart(true, log_suffix));
    ASSERT_NO_FATAL_FAILURE(wait_for_cast());
}

std::string KdePicker::seeded_token() const {
    std::ifstream file(session().folder() + "/seeded-token");
    std::string token;
    // Only the first whitespace-separated word is read; a missing file gives an empty string.
    file >> token;
    return token;
}

std::string KdePicker::token_file() const { return session().value("XDG_STATE_HOME") + "/deviv/screencast-token"; }

std::optional<std::string> KdePicker::kept_token() const {
    std::ifstream file(token_file());
    if (!file) return std::nullopt;
    std::string token;
    // The first line may be empty, which is a value and not nullopt; nullopt only means the file
    // would not open.
    std::getline(file, token);
    return token;
}

namespace {

// Runs gdbus on the current session's bus with a ten-second limit; callers check exit_status
// themselves.
x11test::Output kglobalaccel(const std::string& path, const std::string& method) {
    const Session& session = Session::current();
    return run_command({"env", "DBUS_SESSION_BUS_ADDRESS=" + session.value("DBUS_SESSION_BUS_ADDRESS"), "gdbus",
                        "call", "--session", "--dest", "org.kde.kglobalaccel", "--object-path", path, "--method",
                        method},
                       session.value("DISPLAY"), 10s);
}

}  // namespace

std::optional<std::vector<std::vector<long>>> KdePicker::kglobalaccel_keys(const std::string& id) const {
    const x11test::Output components = kglobalaccel("/kglobalaccel", "org.kde.KGlobalAccel.allComponents");
    // Any failed call, here or per component, makes the whole answer nullopt rather than a partial
    // list.
    if (components.exit_status != 0) return std::nullopt;
    std::vector<std::vector<long>> found;
    const std::regex path("'(/component/[^']*)'");
    // (id, name, component, component name, context, context name, keys, default keys)
    const std::regex info(R"(\('([^']*)', '[^']*', '[^']*', '[^']*', '[^']*', '[^']*', (?:@ai )?\[([0-9, ]*)\])");
    for (std::sregex_iterator component(components.out.begin(), components.out.end(), path), end; component != end;
         ++component) {
        const x11test::Output infos = kglobalaccel((*component)[1], "org.kde.kglobalaccel.Component.allShortcutInfos");
        if (infos.exit_status != 0) return std::nullopt;
        for (std::sregex_iterator shortcut(infos.out.begin(), infos.out.end(), info); shortcut != end; ++shortcut) {
            // Each component holding this id adds its own list, so a duplicate binding shows as
            // two entries.
            if ((*shortcut)[1] != id) continue;
            std::vector<long> keys;
            // Commas become spaces so the stream can read the numbers: "301989955, 5" yields
            // {301989955, 5}.
            std::istringstream numbers(std::regex_replace((*shortcut)[2].str(), std::regex(","), " "));
            for (long key = 0; numbers >> key;) keys.push_back(key);
            found.push_back(keys);
        }
    }
    return found;
}

KdePicker::Reference KdePicker::expect_positions_as_on_x11(const std::vector<Point>& points) {
    Reference reference = reference_readouts(points);
    // Without reference rows there is nothing to compare, so the method stops.
    if (HasFailure()) {
        ADD_FAILURE() << "no reference to compare with";
        return reference;
    }
    // KWin's virtual monitor sends the cursor only as it moves: a motion
    // before the restarted program's cast was running is lost to it.
    std::size_t toward = 0;
    // Each try flips between points[1] and points[0], since only motion reaches the cast; this is
    // why two points are needed.
    const bool shows_a_place = wait_until(
        [&] {
            toward = 1 - toward;
            desktop_->move_pointer(points[toward]);
            const Capture row = desktop_->read(on_root(kPositionRow));
            // Either reference row counts, because the pointer keeps alternating while the readout
            // lags behind it.
            return row.pixels == reference.position_rows[0].pixels || row.pixels == reference.position_rows[1].pixels;
        },
        20s);
    if (!shows_a_place) {
        ADD_FAILURE() << "the position readout never showed where the pointer was; see " << artefact("wayland.deviv.log");
        return reference;
    }
    // Once the readout is live, every point is checked in order against its own reference row.
    for (std::size_t i = 0; i < points.size(); ++i)
        expect_position_row(points[i], reference.position_rows[i], "position" + std::to_string(i));
    return reference;
}

void KdePicker::press_chord(const std::vector<unsigned long>& keysyms) const {
    std::vector<unsigned> keycodes;
    keycodes.reserve(keysyms.size());
    // All keysyms are converted before any key goes down.
    for (unsigned long keysym : keysyms) keycodes.push_back(XKeysymToKeycode(desktop_->display(), keysym));
    for (unsigned keycode : keycodes) desktop_->key(keycode, true);
    // Release in reverse, so Super+Shift+C lets go of C first and Super last.
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode) desktop_->key(*keycode, false);
}

namespace {

constexpr char kCopyShortcut[] = "copy-colour";
// Super+Shift+C as Qt writes a key combination: modifier bits and the key.
constexpr long kMeta = 0x10000000, kShift = 0x02000000, kKeyC = 0x43;

}  // namespace

void KdePicker::expect_copy_shortcut_bound() {
    std::optional<std::vector<std::vector<long>>> keys;
    EXPECT_TRUE(wait_until(
        [&] {
            keys = kglobalaccel_keys(kCopyShortcut);
            // Exactly one binding with one key: 0x10000000 | 0x02000000 | 0x43 is 301989955.
            return keys == std::vector<std::vector<long>>{{kMeta | kShift | kKeyC}};
        },
        20s))
        << "kglobalaccel holds for \"" << kCopyShortcut << "\": "
        << (keys ? ::testing::PrintToString(*keys) : std::string("no answer"));
}

void KdePicker::press_copy_shortcut() const { press_chord({XK_Super_L, XK_Shift_L, XK_c}); }

bool KdePicker::native_window_has_keyboard() const {
    const std::vector<std::string> events = session().pattern_keyboard();
    // The latest "keyboard " event decides; no such event means no keyboard.
    for (auto event = events.rbegin(); event != events.rend(); ++event)
        if (event->starts_with("keyboard ")) return *event == "keyboard enter";
    return false;
}

bool KdePicker::x11_has_keyboard() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    ::Window active = 0;
    // Reads one 32-bit window id from the root's _NET_ACTIVE_WINDOW; any other reply leaves active
    // at 0.
    if (XGetWindowProperty(desktop_->display(), desktop_->root(),
                           XInternAtom(desktop_->display(), "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &left, &data) == Success &&
        data && count == 1 && format == 32)
        active = *reinterpret_cast<const ::Window*>(data);
    // Xlib allocated the data, so it is freed even when its shape was rejected.
    if (data) XFree(data);
    return active != 0;
}

void KdePicker::give_keyboard_to_native_window(Point at) {
    desktop_->move_pointer(at);
    wayland().click_here();
    // Both must hold: the native window has the keyboard and X11 names no active window.
    ASSERT_TRUE(wait_until([&] { return native_window_has_keyboard() && !x11_has_keyboard(); }))
        << "the native window did not get the keyboard; its events: "
        << ::testing::PrintToString(session().pattern_keyboard());
}

long KdePicker::cpu_ticks() const {
    std::ifstream stat("/proc/" + std::to_string(program_->pid()) + "/stat");
    std::string text;
    std::getline(stat, text);
    // After the command's name in parentheses: state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    // Reading stops after field 15; user and system time are summed in clock ticks.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stol(field);
        if (number == 15) system = std::stol(field);
    }
    return user + system;
}

}  // namespace kde_test
