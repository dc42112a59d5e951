#include "wayland_fixture.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "commands.h"

#include <X11/keysym.h>

namespace wayland_test {

Usage usage_of(pid_t pid) {
    Usage usage;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) usage.threads = std::strtol(line.c_str() + 8, nullptr, 10);
        if (line.starts_with("VmRSS:")) usage.resident_kb = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    if (DIR* fds = opendir((proc + "/fd").c_str())) {
        usage.descriptors = 0;
        while (const dirent* entry = readdir(fds))
            if (entry->d_name[0] != '.') ++usage.descriptors;
        closedir(fds);
    }
    return usage;
}

long voluntary_switches(pid_t pid, bool main_thread) {
    long switches = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) return -1;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        if (!main_thread && std::to_string(pid) == entry->d_name) continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) switches += std::strtol(line.c_str() + 24, nullptr, 10);
    }
    closedir(folder);
    return switches;
}

std::unique_ptr<Desktop> WaylandPicker::make_desktop() const {
    // The test's own connection to Xwayland needs mutter's cookie, as do the
    // clients it runs (xclip).
    setenv("XAUTHORITY", session().value("XAUTHORITY").c_str(), 1);
    return std::make_unique<WaylandDesktop>(session().value("DISPLAY"), session().pointer_socket());
}

std::vector<std::string> WaylandPicker::program_environment() const {
    return without_portal_ ? session().environment_without_portal() : session().environment();
}

void WaylandPicker::SetUp() {
    Companions::SetUp();
    if (HasFatalFailure()) return;
    read_from_program_windows();
}

void WaylandPicker::TearDown() {
    save_picker_window();  // Xwayland's root shows nothing
    Companions::TearDown();
}

void WaylandPicker::read_from_program_windows(::Window magnifier) {
    std::vector<::Window> windows{window_};
    if (magnifier) windows.push_back(magnifier);
    wayland().read_from(windows);
}

void WaylandPicker::hover(Point p, Clock::duration deadline) {
    const Rgb colour = pattern_colour(p);
    desktop_->move_pointer(p);
    ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }, deadline))
        << "the swatch did not take " << colour << " from under the pointer at " << print(p) << "; it shows "
        << describe(swatch()) << "; see " << artefact("deviv.log");
}

void WaylandPicker::restart(bool with_portal, const std::string& log_suffix) {
    program_.reset();
    without_portal_ = !with_portal;
    ASSERT_NO_FATAL_FAILURE(start_program(log_suffix));
    read_from_program_windows();
}

namespace {

// A capture as a binary PPM picture, to look at.
void save_ppm(const Capture& capture, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << capture.width << " " << capture.height << "\n255\n";
    for (const Rgb& c : capture.pixels) file << c.r << c.g << c.b;
}

}  // namespace

void WaylandPicker::expect_position_row(Point p, const Capture& reference_row, const std::string& name) {
    desktop_->move_pointer(p);
    Capture shown;
    if (wait_until([&] { return (shown = desktop_->read(on_root(kPositionRow))).pixels == reference_row.pixels; }))
        return;
    save_ppm(shown, artefact(name + ".ppm"));
    save_ppm(reference_row, artefact(name + ".reference.ppm"));
    ADD_FAILURE() << "at " << print(p) << " the position readout differs from the one shown for that point on X11; see "
                  << artefact(name + ".ppm") << " and " << artefact(name + ".reference.ppm");
}

WaylandPicker::Reference WaylandPicker::reference_readouts(const std::vector<Point>& points) {
    Reference reference;
    std::vector<ColourBlocks::Block> blocks;
    blocks.reserve(points.size());
    for (const Point& p : points) blocks.push_back({{p.x - 4, p.y - 4, 9, 9}, desktop_->pixel_of(kNavy)});
    paint(blocks);
    if (HasFatalFailure()) return reference;
    // Xwayland must know the pointer is there before the program can: only
    // over an X11 window, and each jump is one motion.
    const auto rest_at = [&](Point p) {
        desktop_->move_pointer(p);
        const std::optional<Point> elsewhere = wayland().wait_for_xwayland_pointer(p);
        if (elsewhere) ADD_FAILURE() << "Xwayland has the pointer at " << print(*elsewhere) << ", not " << print(p);
        return !elsewhere;
    };
    // Started with the pointer resting on the first point, the program has
    // only that place to show: its first readout that has an X value is it.
    if (!rest_at(points.front())) return reference;
    restart(false, "reference.deviv.log");
    if (HasFatalFailure()) return reference;
    // Ink on the painted face: a window not yet drawn reads all black, and
    // one KWin is still framing cannot be read at all (XGetImage fails).
    const auto shows_an_x_value = [&] {
        Capture x;
        try {
            x = desktop_->read(on_root(kCursorX));
        } catch (const std::runtime_error&) {
            return false;
        }
        const std::size_t ink = x.count(is_dark);
        return ink > 0 && ink < x.pixels.size() / 2;
    };
    if (!wait_until(shows_an_x_value)) {
        ADD_FAILURE() << "the program reading X11 showed no position with the pointer at " << print(points.front());
        return reference;
    }
    reference.position_rows.push_back(settled(kPositionRow));
    // After that, while it may still show places it has shown before, the
    // first row it shows that none of them had is the new place's.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!rest_at(points[i])) return reference;
        const auto shown_before = [&](const Capture& row) {
            for (const Capture& earlier : reference.position_rows)
                if (earlier.pixels == row.pixels) return true;
            return false;
        };
        if (!wait_until([&] { return !shown_before(desktop_->read(on_root(kPositionRow))); })) {
            ADD_FAILURE() << "the position readout of the program reading X11 stayed when the pointer moved to "
                          << print(points[i]);
            return reference;
        }
        reference.position_rows.push_back(settled(kPositionRow));
    }
    reference.unreadable_colour_rows = settled(kColourRows);
    blocks_.reset();
    restart(true, "wayland.deviv.log");
    return reference;
}

void WaylandPicker::expect_refusal_message(const std::string& log_suffix, const std::string& words) {
    std::vector<std::string> said;
    const bool one_line = wait_until([&] {
        std::istringstream log(read_log(artefact(log_suffix)));
        said.clear();
        for (std::string line; std::getline(log, line);)
            if (line.starts_with("deviv: ")) said.push_back(line);
        return !said.empty();
    });
    EXPECT_TRUE(one_line) << "nothing on standard error begins with \"deviv: \"";
    EXPECT_LE(said.size(), 1u) << ::testing::PrintToString(said);
    if (!said.empty()) {
        EXPECT_NE(said.front().find(words), std::string::npos) << said.front();
    }

    std::vector<::Window> boxes;
    EXPECT_TRUE(wait_until([&] {
        boxes = wayland().viewable_clients("deviv");
        return !boxes.empty();
    })) << "no message box (a window named \"deviv\") on the screen";
    EXPECT_LE(boxes.size(), 1u);
    EXPECT_TRUE(program_->running()) << "deviv ended; see " << artefact(log_suffix);
}

void WaylandPicker::press_space() {
    // Xwayland sends raw key events while any X11 window has the keyboard;
    // with a native window focused it names none.
    const auto x11_has_keyboard = [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(desktop_->display(), &focus, &revert);
        return focus != None && focus != PointerRoot && focus != desktop_->root();
    };
    if (!wait_until(x11_has_keyboard, 2s)) {
        ask_to_activate(*desktop_, window_);
        ASSERT_TRUE(wait_until(x11_has_keyboard)) << "no X11 window gets the keyboard, the picker activated";
    }
    tap_key(*desktop_, XK_space);
}

::Window WaylandPicker::open_magnifier() {
    click(kStripLabel);
    ::Window magnifier = 0;
    expect_shown(kMagnifier, magnifier);
    read_from_program_windows(magnifier);
    return magnifier;
}

void WaylandPicker::expect_magnifier_shows_pattern_around(::Window magnifier, Point pointer) {
    expect_magnifier_shows(magnifier, pointer, [](int x, int y) { return pattern_colour({x, y}); });
}

namespace {

// Anywhere but where the picker opens, in the middle: it is on the screen too.
struct Sample {
    Point at;
    const char* hex;
};
constexpr Sample kSamples[] = {
    {{65, 65}, "123456"},    // the navy block
    {{125, 65}, "FF0000"},   // pure red
    {{185, 65}, "00FF00"},   // pure green
    {{245, 65}, "0000FF"},   // pure blue
    {{305, 65}, "000000"},   // black
    {{365, 65}, "0C0B0A"},   // a byte each
    {{300, 200}, "2CC823"},  // the gradient: a colour of that pixel alone
    {{700, 600}, "BC5855"},
    {{0, 0}, "000005"},      // the corners
    {{1023, 767}, "FFFF73"},
};

}  // namespace

void WaylandPicker::expect_pattern_shown_and_copied() {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE("pointer at " + print(sample.at));
        ASSERT_EQ(hex_of(pattern_colour(sample.at)), sample.hex) << "the table disagrees with test_pattern.h";
        // The first sample waits for the cast to start.
        ASSERT_NO_FATAL_FAILURE(hover(sample.at, &sample == &kSamples[0] ? 20s : kDeadline));
        ASSERT_NO_FATAL_FAILURE(press_space());
        expect_clipboard(sample.hex);
        expect_text_box_shows_copy_of(pattern_colour(sample.at));
    }
}

void WaylandPicker::expect_redrawn_block_shown_and_copied() {
    constexpr wayland_pattern::Block kBlock = wayland_pattern::kRedrawn;
    const Point at{kBlock.x + kBlock.width / 2, kBlock.y + kBlock.height / 2};
    ASSERT_NO_FATAL_FAILURE(hover(at, 20s));
    ASSERT_TRUE(session().toggle_redrawn_block()) << "the pattern client is not running";
    struct TakenAway {
        ~TakenAway() { Session::current().toggle_redrawn_block(); }
    } taken_away_at_the_end;
    EXPECT_TRUE(wait_until([&] { return swatch_shows(pattern_colour(at, true)); }))
        << "the swatch did not take the redrawn block's colour; it shows " << describe(swatch());
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard(hex_of(pattern_colour(at, true)));
}

void WaylandPicker::expect_magnifier_follows_pattern() {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    const Point pointers[] = {
        {200, 600},   // within the gradient
        {62, 88},     // across the navy block and the gradient
        {0, 600},     // the left edge: half the picture off the screen
        {700, 0},     // the top edge
        {1023, 767},  // the bottom-right corner
    };
    for (const Point& pointer : pointers) {
        SCOPED_TRACE("pointer at " + print(pointer));
        expect_magnifier_shows_pattern_around(magnifier, pointer);
    }
}

}  // namespace wayland_test
