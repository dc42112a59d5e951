// What the command line settles: --help, --version, --copy with no picker to
// ask and arguments nobody takes answered on the terminal without a window; no X server said in one line, not
// a core dump; and Qt's -display taking the whole program to that server.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "companion_checks.h"
#include "own_server.h"
#include "program.h"
#include "screen_fixtures.h"
#include "spawning.h"

#include <X11/keysym.h>

using namespace x11test;

extern char** environ;

namespace {

struct Finished {
    std::optional<int> status;  // waitpid's, or nothing when it ran on
    std::string out, err;
};

// The program run to its end with the arguments, on the display given (none:
// DISPLAY unset), its standard output and error kept apart.
Finished run_to_end(const std::vector<std::string>& arguments, const std::optional<std::string>& display) {
    std::filesystem::create_directories("x11-output");
    const std::string out = "x11-output/command_line.out", err = "x11-output/command_line.err";
    std::vector<std::string> env = child_environment(display.value_or(""));
    if (!display) std::erase(env, std::string("DISPLAY="));
    std::vector<std::string> argv{DEVIV_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> c_argv = c_strings(argv), c_env = c_strings(env);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, c_argv.data(), c_env.data());
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    if (error != 0) return finished;
    int status = 0;
    if (wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5s))
        finished.status = status;
    else
        end_child(pid, 1s);
    finished.out = read_log(out);
    finished.err = read_log(err);
    return finished;
}

bool exited_with(const Finished& finished, int code) {
    return finished.status && WIFEXITED(*finished.status) && WEXITSTATUS(*finished.status) == code;
}

// Every top-level window mapped on the server while it is in scope.
class MappedWindows {
public:
    explicit MappedWindows(const Desktop& desktop) : m_display(XOpenDisplay(desktop.name().c_str())) {
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MappedWindows() { XCloseDisplay(m_display); }
    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;

    int count() {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify) ++m_mapped;
        }
        return m_mapped;
    }

private:
    ::Display* m_display;
    int m_mapped = 0;
};

struct Answer {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // in standard error, after whatever Qt says on starting
};

// The cases share the fixture's server: it shows that no window came.
TEST(Depth16CommandLine, InformationAndUnknownArgumentsAreAnsweredOnTheTerminalWithoutAWindow) {
    Desktop desktop(fixture_display_name());
    const std::string usage = "Usage: deviv [--help] [--version]";
    const std::vector<Answer> answers{
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, "deviv " DEVIV_VERSION "\n", ""},
        {{"--colour", "red"}, 2, "", "deviv: unknown argument '--colour'\n" + usage},
        {{"picture.png"}, 2, "", "deviv: unknown argument 'picture.png'\n" + usage},
        // Nobody owns the name on this test's own bus: no second picker is started.
        {{"--copy"}, 1, "", "deviv: no picker is running to copy from; start deviv first\n"},
        {{"--pick"}, 1, "", "deviv: no picker is running to pick with; start deviv first\n"},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.arguments[0]);
        MappedWindows mapped(desktop);
        const Finished finished = run_to_end(answer.arguments, desktop.name());
        EXPECT_TRUE(exited_with(finished, answer.status))
            << (finished.status ? describe_status(*finished.status) : "still running after 5 s");
        EXPECT_TRUE(finished.out.starts_with(answer.out)) << finished.out;
        EXPECT_NE(finished.err.find(answer.err), std::string::npos) << finished.err;
        if (answer.out.empty()) {
            EXPECT_EQ(finished.out, "");
        }
        if (answer.err.empty()) {
            EXPECT_EQ(finished.err, "");
        }
        EXPECT_EQ(mapped.count(), 0) << "a window was shown";
    }
}

// Over SSH, from a console, or on a Wayland session without Xwayland.
TEST(Depth16CommandLine, WithoutAnXServerOneLineSaysSoAndTheStatusIsOne) {
    const struct {
        std::optional<std::string> display;
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {std::nullopt, {}, "deviv: cannot open display: DISPLAY is not set\n"},
        {":987", {}, "deviv: cannot open display ':987'\n"},
        {fixture_display_name(), {"-display", ":987"}, "deviv: cannot open display ':987'\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.display.value_or("no DISPLAY"));
        const Finished finished = run_to_end(row.arguments, row.display);
        EXPECT_TRUE(exited_with(finished, 1))
            << (finished.status ? describe_status(*finished.status) : "still running after 5 s");
        EXPECT_EQ(finished.err, row.said);
    }
}

// Qt's -display names the server for everything: the windows, the screen that
// is read, Space and the magnifier's place on top. The fixture's server, where
// DISPLAY points, shows another colour at the same place.
TEST(Depth16CommandLine, DisplayOptionTakesEverythingToThatServer) {
    const Rgb kOlive{0x80, 0x80, 0x00}, kTeal{0x00, 0x80, 0x80};
    const Rect block{0, 0, 200, 200};
    Desktop elsewhere(fixture_display_name());
    const ColourBlocks decoy(elsewhere, {{block, elsewhere.pixel_of(kTeal)}});
    for (const bool display_set : {true, false}) {
        SCOPED_TRACE(display_set ? "DISPLAY names the other server" : "DISPLAY unset");
        OwnServer server;
        Desktop desktop(server.name());
        const ColourBlocks olive(desktop, {{block, desktop.pixel_of(kOlive)}});
        std::vector<std::string> environment;
        if (!display_set) environment.emplace_back("DISPLAY=");
        Program program({DEVIV_PROGRAM, "-display", server.name()}, elsewhere.name(), "x11-output/display-option.log",
                        environment);
        ::Window picker = 0;
        ASSERT_TRUE(wait_until([&] {
            picker = desktop.find_client(kPickerCaption);
            return picker && desktop.map_state(picker) == IsViewable;
        })) << "no picker on the named server; " << read_log("x11-output/display-option.log");
        EXPECT_EQ(elsewhere.find_client(kPickerCaption), 0UL) << "a picker on DISPLAY's server too";

        desktop.move_pointer({100, 100});
        tap_key(desktop, XK_space);
        EXPECT_TRUE(wait_until([&] { return read_clipboard(desktop.name()) == hex_of(kOlive); }))
            << "the named server's clipboard: " << read_clipboard(desktop.name()).value_or("nothing");

        const Point origin = desktop.origin_on_root(picker);
        desktop.click({origin.x + kStripLabel.x, origin.y + kStripLabel.y});
        ::Window magnifier = 0;
        ASSERT_TRUE(wait_until([&] { return (magnifier = desktop.find_client(kMagnifier.caption)) != 0; }));
        EXPECT_TRUE(wait_until([&] {
            const std::vector<std::string> states = desktop.atom_names(magnifier, "_NET_WM_STATE");
            return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
        })) << "the magnifier was not put on top on its own server";
    }
}

}  // namespace
