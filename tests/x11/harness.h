// Driving the built program on a real X server: the test's own X connection,
// the program as a child process, colours painted on the screen, synthetic
// input through XTest, and the clipboard read by another client.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace x11test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the program ticks every 10 ms, but a loaded machine may be slow.
inline constexpr auto kDeadline = 5s;

// Polls until the condition holds or the deadline passes; says whether it held.
bool wait_until(const std::function<bool()>& condition, Clock::duration deadline = kDeadline);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);
std::string hex_of(const Rgb& colour);  // "RRGGBB"

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    Point centre() const { return {x + width / 2, y + height / 2}; }
};

struct Margins {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// Colours read from the screen, row by row.
struct Capture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::size_t count(const std::function<bool(const Rgb&)>& test) const;
};
// The commonest colours of a capture with their counts, for failure messages.
std::string describe(const Capture& capture);

// The fixture's display: $DEVIV_X11_STATE/display, as written by xserver.sh.
std::string fixture_display_name();

// The test's own connection to the fixture's server (Xlib has taken "Screen").
class Desktop {
public:
    explicit Desktop(const std::string& display_name);
    ~Desktop();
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

    unsigned long read_raw_pixel(Point root_point) const;
    Capture read(const Rect& root_rect) const;

    void move_pointer(Point root_point) const;
    Point pointer() const;
    void key(unsigned keycode, bool press) const;
    unsigned keycode_of(unsigned long keysym) const;

    // A top-level client window whose WM_NAME is caption, or 0.
    ::Window find_client(const std::string& caption) const;
    std::optional<std::string> text_property(::Window window, const char* property) const;
    std::optional<Margins> frame_extents(::Window window) const;
    Point origin_on_root(::Window window) const;

    // Asks the window manager to close a client window, as its close button does.
    void ask_to_close(::Window window) const;

private:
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

// The program under test, running as a child on the given display. It is ended
// by pid (SIGTERM, then SIGKILL) when the object goes.
class Program {
public:
    Program(const std::string& path, const std::string& display_name, const std::string& log_path);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running();
    void stop();
    void send_signal(int signal);
    // Waits for the program to end by itself; its waitpid status, or nothing
    // if it still runs at the deadline.
    std::optional<int> wait_for_exit(Clock::duration deadline);

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;  // from waitpid, once it has ended
};

// "exited with status N" or "killed by signal N", for failure messages.
std::string describe_status(int wait_status);

// Makes the test process the reaper of orphans of its children while in scope,
// so that whatever the program leaves running when it ends becomes ours to see.
class AdoptOrphans {
public:
    AdoptOrphans();
    ~AdoptOrphans();
    AdoptOrphans(const AdoptOrphans&) = delete;
    AdoptOrphans& operator=(const AdoptOrphans&) = delete;

private:
    int m_before = 0;
};

// The test process's child processes, living or not yet reaped: "pid name state" each.
std::vector<std::string> child_processes();

struct Output {
    int exit_status = -1;  // -1 when it did not end in time or could not start
    std::string out;
};
// Runs a command with DISPLAY set and collects its standard output.
Output run_command(const std::vector<std::string>& argv, const std::string& display_name,
                   Clock::duration deadline = 3s);

// What another client gets when it pastes the CLIPBOARD as text.
std::optional<std::string> read_clipboard(const std::string& display_name);

// The whole screen as a PNG, when ImageMagick's import is there; otherwise nothing.
void save_screenshot(const std::string& display_name, const std::string& path);

}  // namespace x11test
