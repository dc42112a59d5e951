// A window manager killed outright leaves its hints on the root window: the
// program must see that nobody answers any more and not wait for an answer.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

#include "companion_checks.h"
#include "picker_fixture.h"

using namespace x11test;

namespace {

// The window manager's pid from desktop.sh's list of what it started.
pid_t window_manager_pid(const std::string& state, const std::string& name) {
    std::ifstream pids(state + "/pids");
    for (std::string line; std::getline(pids, line);)
        if (line.ends_with(":" + name)) return static_cast<pid_t>(std::stol(line));
    return -1;
}

TEST(DeadWindowManager, PickerShowsAtOnceAndTheStripShowsTheMagnifierAtOnce) {
    const std::string state = std::getenv("DEVIV_X11_STATE");
    Desktop desktop(fixture_display_name());
    const pid_t xfwm4 = window_manager_pid(state, "xfwm4");
    ASSERT_GT(xfwm4, 0) << "no xfwm4 in " << state << "/pids";
    ASSERT_EQ(kill(xfwm4, SIGKILL), 0);
    ASSERT_TRUE(wait_until([&] { return kill(xfwm4, 0) != 0; })) << "xfwm4 outlived SIGKILL";
    ASSERT_FALSE(desktop.atom_names(desktop.root(), "_NET_SUPPORTED").empty())
        << "the root lost its hints: nothing left to mislead the program";

    // Measured against a program that waits half a second per question: the
    // picker took 2.3 s to appear and a click on the strip froze it for 2.7 s.
    const ProgramUnderTest& deviv = program_under_test();
    const auto started = Clock::now();
    Program program(deviv.command, desktop.name(), state + "/dead-wm.deviv.log", deviv.environment);
    ::Window picker = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            picker = desktop.find_client(kPickerCaption);
            return picker && desktop.map_state(picker) == IsViewable;
        },
        5s));
    EXPECT_LT(Clock::now() - started, 500ms) << "the picker came late";

    const Point origin = desktop.origin_on_root(picker);
    const auto clicked = Clock::now();
    desktop.click({origin.x + kStripLabel.x, origin.y + kStripLabel.y});
    ::Window magnifier = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            magnifier = desktop.find_client(kMagnifier.caption);
            return magnifier && desktop.map_state(magnifier) == IsViewable;
        },
        5s));
    EXPECT_LT(Clock::now() - clicked, 300ms) << "the magnifier came late";
}

}  // namespace
