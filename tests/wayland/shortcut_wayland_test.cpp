// The desktop's shortcut for copying, through the real portal frontend and
// the tier's own GlobalShortcuts backend (shortcuts_portal.py), which stands
// in for the desktop: it records what the program binds, and presses and
// releases the key on the test's request. A native Wayland window has the
// keyboard meanwhile, so Space cannot reach the picker: what copies is the
// shortcut, or deviv --copy.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "wayland_fixture.h"

using namespace wayland_test;

namespace {

constexpr char kShortcut[] = "copy-colour";
constexpr char kDescription[] = "Copy the colour under the pointer";
constexpr char kPreferredTrigger[] = "LOGO+SHIFT+c";  // Super+Shift+C, as the README names it

// Gradient pixels, whose colours no other case copies, away from the picker.
constexpr Point kFirst{250, 300}, kSecond{800, 300}, kThird{300, 650}, kFourth{750, 650};

// deviv --copy, as a key binding of the desktop runs it; its exit status.
int copy_command() {
    std::vector<std::string> command{"env"};
    const std::vector<std::string>& environment = Session::current().environment();
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {DEVIV_PROGRAM, "--copy"});
    return run_command(command, Session::current().value("DISPLAY"), 10s).exit_status;
}

// The lines of a log that begin "deviv: ", what the program says to the user.
std::vector<std::string> said(const std::string& log_path) {
    std::vector<std::string> lines;
    std::istringstream log(read_log(log_path));
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("deviv: ")) lines.push_back(line);
    return lines;
}

class WaylandOneMonitorShortcut : public WaylandPicker {
protected:
    void before_start() override { calls_before_ = session().shortcut_calls().size(); }

    // The backend's calls since the program started.
    std::vector<std::vector<std::string>> calls_since_start() const {
        const std::vector<std::vector<std::string>> all = session().shortcut_calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(calls_before_, all.size())), all.end()};
    }
    // The path of the session the program made, the first since its start;
    // empty before it has one.
    std::string program_session() const {
        for (const auto& call : calls_since_start())
            if (call.front() == "CreateSession") return call.at(1);
        return {};
    }
    // The calls in that session: not those of programs that ended before,
    // nor of other programs.
    std::vector<std::vector<std::string>> program_calls() const {
        std::vector<std::vector<std::string>> calls;
        const std::string ours = program_session();
        for (const auto& call : calls_since_start())
            if (!ours.empty() && call.at(1) == ours) calls.push_back(call);
        return calls;
    }
    std::vector<std::string> program_methods() const {
        std::vector<std::string> methods;
        for (const auto& call : program_calls()) methods.push_back(call.front());
        return methods;
    }
    bool program_called(const std::string& method) const {
        const std::vector<std::string> methods = program_methods();
        return std::find(methods.begin(), methods.end(), method) != methods.end();
    }

    // Ends the program as a session that ends does; the frontend then closes
    // its shortcuts session.
    void end_program_and_its_session() {
        terminate();
        ASSERT_NO_FATAL_FAILURE(expect_exit_with_status_zero());
        ASSERT_TRUE(wait_until([&] { return program_called("Close"); }))
            << "the session was not closed; the backend saw " << ::testing::PrintToString(calls_since_start());
    }

    // The program lists the shortcuts as soon as it has its session. The
    // first start's cast may take a while.
    void wait_for_the_programs_session() {
        ASSERT_TRUE(wait_until([&] { return program_called("ListShortcuts"); }, 20s))
            << "the program did not list its shortcuts; the backend saw " << ::testing::PrintToString(calls_since_start());
    }

    // Presses the key once the shortcut is bound (by an earlier start, or by
    // this one after listing): a press reaches only a bound one.
    void press_when_bound() {
        ASSERT_NO_FATAL_FAILURE(wait_for_the_programs_session());
        ASSERT_TRUE(wait_until([&] { return session().press_shortcut(kShortcut, program_session()) == 1; }))
            << "the program's session " << program_session() << " has not got the shortcut bound";
    }

    void release() {
        ASSERT_EQ(session().release_shortcut(kShortcut, program_session()), 1) << "the program's session is gone";
    }

    bool x11_has_keyboard() const {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(desktop_->display(), &focus, &revert);
        return focus != None && focus != PointerRoot && focus != desktop_->root();
    }

    bool native_window_has_keyboard() const {
        const std::vector<std::string> events = session().pattern_keyboard();
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            if (event->starts_with("keyboard ")) return *event == "keyboard enter";
        return false;
    }

    // A click on the native window, away from the picker, gives it the
    // keyboard. The program shows the pixel once the compositor has the
    // pointer there.
    void give_keyboard_to_native_window() {
        ASSERT_NO_FATAL_FAILURE(hover(kFourth));
        wayland().click_here();
        ASSERT_TRUE(wait_until([&] { return native_window_has_keyboard() && !x11_has_keyboard(); }))
            << "the native window did not get the keyboard; its events: "
            << ::testing::PrintToString(session().pattern_keyboard());
        keyboard_events_before_ = session().pattern_keyboard().size();
    }

    // The native window kept the keyboard, and no key reached it.
    void expect_native_window_kept_the_keyboard_without_a_key() const {
        const std::vector<std::string> events = session().pattern_keyboard();
        const std::vector<std::string> since(
            events.begin() + static_cast<std::ptrdiff_t>(std::min(keyboard_events_before_, events.size())), events.end());
        EXPECT_EQ(since, std::vector<std::string>{}) << "the native window's keyboard events while the test copied";
        EXPECT_FALSE(x11_has_keyboard()) << "an X11 window has the keyboard";
    }

    void expect_pasted_on_wayland(const std::string& hex) {
        std::optional<std::string> pasted;
        EXPECT_TRUE(wait_until([&] { return (pasted = session().paste_on_wayland()) == hex; }))
            << "wl-paste read " << (pasted ? "\"" + *pasted + "\"" : std::string("nothing"));
    }

    std::size_t calls_before_ = 0;
    std::size_t keyboard_events_before_ = 0;
};

// A press of the shortcut, and deviv --copy, each copy the colour under the
// pointer once, for X11 and Wayland programs alike. wl-paste takes the
// keyboard for a moment on GNOME, so each way begins with a click.
TEST_F(WaylandOneMonitorShortcut, APressOrDevivCopyCopiesWhileANativeWindowHasTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    const struct {
        const char* how;
        Point at;
        std::function<void()> copy;
    } ways[] = {
        {"a press of the shortcut", kSecond,
         [&] {
             ASSERT_NO_FATAL_FAILURE(press_when_bound());
             ASSERT_NO_FATAL_FAILURE(release());
         }},
        {"deviv --copy", kThird, [&] { ASSERT_EQ(copy_command(), 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window());
        ASSERT_NO_FATAL_FAILURE(hover(way.at));
        const std::string hex = hex_of(pattern_colour(way.at));
        ASSERT_NE(read_clipboard(desktop_->name()), hex) << "copied before it was asked to";
        ASSERT_NO_FATAL_FAILURE(way.copy());
        expect_clipboard(hex);
        expect_text_box_shows_copy_of(pattern_colour(way.at));
        expect_native_window_kept_the_keyboard_without_a_key();
        expect_pasted_on_wayland(hex);
    }
}

// Held, the shortcut copies at every tick, as a held Space does on X11; let
// go, it copies no more. It counts as held once the session has shown that
// it tells releases: a first press and release here.
TEST_F(WaylandOneMonitorShortcut, HeldItCopiesAsThePointerMovesAndReleasedNoMore) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window());
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    ASSERT_NO_FATAL_FAILURE(release());
    expect_clipboard(hex_of(pattern_colour(kFourth)));
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    for (const Point& at : {kSecond, kThird}) {
        SCOPED_TRACE("held over " + print(at));
        ASSERT_NO_FATAL_FAILURE(hover(at));
        expect_clipboard(hex_of(pattern_colour(at)));
    }
    ASSERT_NO_FATAL_FAILURE(release());
    // The frontend passed the release on before the backend answered, so the
    // program takes it before this call, which copies where the pointer is still.
    ASSERT_EQ(copy_command(), 0);
    // The tick that shows the new place's colour would have copied it, held.
    ASSERT_NO_FATAL_FAILURE(hover(kFourth));
    EXPECT_EQ(read_clipboard(desktop_->name()), hex_of(pattern_colour(kThird))) << "copied after the release";
    EXPECT_TRUE(text_box_shows_copy_of(pattern_colour(kThird))) << "the text box holds " << describe(text_box());
    expect_native_window_kept_the_keyboard_without_a_key();
}

// KDE's shortcut invoked through D-Bus sends Activated alone: one copy, and
// no hold that would copy at every tick over what another program copies.
TEST_F(WaylandOneMonitorShortcut, APressNeverReleasedCopiesOnce) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window());
    ASSERT_NO_FATAL_FAILURE(hover(kSecond));
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    expect_clipboard(hex_of(pattern_colour(kSecond)));
    // Held, the tick that shows the new place's colour would copy it.
    ASSERT_NO_FATAL_FAILURE(hover(kThird));
    EXPECT_EQ(read_clipboard(desktop_->name()), hex_of(pattern_colour(kSecond))) << "copied again, never released";
    EXPECT_TRUE(text_box_shows_copy_of(pattern_colour(kSecond))) << "the text box holds " << describe(text_box());
}

// In a session that tells releases, a release may still be lost: the hold
// ends by itself, and the pointer's next places are copied no more.
TEST_F(WaylandOneMonitorShortcut, AHoldWhoseReleaseIsLostEndsByItself) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_NO_FATAL_FAILURE(give_keyboard_to_native_window());
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    ASSERT_NO_FATAL_FAILURE(release());
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    ASSERT_NO_FATAL_FAILURE(hover(kSecond));
    expect_clipboard(hex_of(pattern_colour(kSecond)));
    // Well past any bound worth having: the hold has ended by then.
    const Clock::time_point deadline = Clock::now() + 60s;
    bool copied = true;
    for (int i = 0; copied && Clock::now() < deadline; ++i) {
        const Point at = i % 2 == 0 ? kThird : kFirst;
        ASSERT_NO_FATAL_FAILURE(hover(at));
        copied = read_clipboard(desktop_->name()) == hex_of(pattern_colour(at));
    }
    EXPECT_FALSE(copied) << "still copying as the pointer moves, a minute after the press";
}

// The frontend broadcasts every program's presses: another program's
// shortcut of the same id, held, copies nothing here.
TEST_F(WaylandOneMonitorShortcut, AnotherProgramsShortcutOfTheSameIdCopiesNothing) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_NO_FATAL_FAILURE(wait_for_the_programs_session());
    const Program other({"/usr/bin/python3", DEVIV_SHORTCUT_CLIENT, "devivtestother", kShortcut},
                        desktop_->name(), artefact("other.log"), session().environment());
    std::string others;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& call : calls_since_start())
                if (call.front() == "BindShortcuts" && call.at(1).ends_with("/devivtestother")) others = call.at(1);
            return !others.empty() && read_log(artefact("other.log")).find("ready") != std::string::npos;
        },
        20s))
        << "the other program has no shortcut; see " << artefact("other.log");
    ASSERT_EQ(session().press_shortcut(kShortcut, others), 1);
    // Taken as ours, the press would have the tick that shows this colour copy it.
    ASSERT_NO_FATAL_FAILURE(hover(kSecond));
    EXPECT_NE(read_clipboard(desktop_->name()), hex_of(pattern_colour(kSecond))) << "copied at the other's press";
    ASSERT_EQ(session().release_shortcut(kShortcut, others), 1);
    // Ours copies there.
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    ASSERT_NO_FATAL_FAILURE(release());
    expect_clipboard(hex_of(pattern_colour(kSecond)));
}

// The desktop takes the shortcut back: the program says so once on standard
// error, without a box, and copies on with deviv --copy and with Space.
TEST_F(WaylandOneMonitorShortcut, ClosedByTheDesktopItIsSaidOnceAndTheOtherWaysStillCopy) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_NO_FATAL_FAILURE(wait_for_the_programs_session());
    EXPECT_EQ(session().close_shortcut_sessions(), 1) << "sessions closed";
    std::vector<std::string> lines;
    EXPECT_TRUE(wait_until([&] { return !(lines = said(artefact("deviv.log"))).empty(); }))
        << "nothing on standard error begins with \"deviv: \"";
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find("closed deviv's shortcut"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("deviv --copy still copy"), std::string::npos) << lines.front();

    ASSERT_NO_FATAL_FAILURE(hover(kSecond));
    EXPECT_EQ(copy_command(), 0);
    expect_clipboard(hex_of(pattern_colour(kSecond)));
    ASSERT_NO_FATAL_FAILURE(hover(kThird));
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard(hex_of(pattern_colour(kThird)));

    EXPECT_EQ(said(artefact("deviv.log")).size(), 1u);
    EXPECT_EQ(wayland().viewable_clients("deviv"), std::vector<::Window>{}) << "a message box";
    EXPECT_TRUE(program_->running());
}

// ---------------------------------------------------------------------------
// A desktop that has never bound the program's shortcut.

class WaylandOneMonitorShortcutBinding : public WaylandOneMonitorShortcut {
protected:
    void before_start() override {
        ASSERT_TRUE(session().forget_shortcuts()) << "the backend did not answer";
        WaylandOneMonitorShortcut::before_start();
    }

    // The shortcut the call carried, as the backend logged it.
    static void expect_ours(const std::vector<std::string>& call) {
        EXPECT_EQ(std::vector<std::string>(call.begin() + std::min<std::ptrdiff_t>(2, call.size()), call.end()),
                  (std::vector<std::string>{kShortcut, kDescription, kPreferredTrigger}))
            << call.front();
    }
};

// The first start binds it; the next finds it listed and binds nothing, so
// KDE opens its shortcut settings once, not at every start.
TEST_F(WaylandOneMonitorShortcutBinding, BoundAtTheFirstStartAndOnlyListedAtTheNext) {
    ASSERT_NO_FATAL_FAILURE(hover(kFirst, 20s));
    ASSERT_TRUE(wait_until([&] { return program_called("BindShortcuts"); }, 20s))
        << "no BindShortcuts; the backend saw " << ::testing::PrintToString(calls_since_start());
    const std::vector<std::vector<std::string>> first = program_calls();
    ASSERT_EQ(program_methods(), (std::vector<std::string>{"CreateSession", "ListShortcuts", "BindShortcuts"}));
    // KDE 5.27 registers only what CreateSession brings.
    expect_ours(first[0]);
    expect_ours(first[2]);

    ASSERT_NO_FATAL_FAILURE(end_program_and_its_session());
    calls_before_ = session().shortcut_calls().size();
    ASSERT_NO_FATAL_FAILURE(restart(true, "second.deviv.log"));
    ASSERT_NO_FATAL_FAILURE(hover(kSecond, 20s));
    // A press that copies was taken after the answer to ListShortcuts, and
    // the frontend closes the session after any call that answer brought.
    ASSERT_NO_FATAL_FAILURE(press_when_bound());
    ASSERT_NO_FATAL_FAILURE(release());
    expect_clipboard(hex_of(pattern_colour(kSecond)));
    ASSERT_NO_FATAL_FAILURE(end_program_and_its_session());
    EXPECT_EQ(program_methods(), (std::vector<std::string>{"CreateSession", "ListShortcuts", "Close"}));
    const std::vector<std::vector<std::string>> second = program_calls();
    expect_ours(second[0]);
    // KDE keeps the key for the session's token, the last part of its path.
    const auto token = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    EXPECT_EQ(token(second[0][1]), token(first[0][1])) << "the session token changed";
}

// ---------------------------------------------------------------------------
// The two-monitor desktop's portal has no GlobalShortcuts backend, as GNOME 43.

class WaylandTwoMonitorsNoShortcuts : public WaylandPicker {};

// The program asks only whether the portal offers shortcuts: a request made
// all the same would fail and be said. deviv --copy copies.
TEST_F(WaylandTwoMonitorsNoShortcuts, NothingIsAskedOrSaidAndDevivCopyCopies) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    // Asked after the program's question, and so answered after it.
    ASSERT_FALSE(session().portal_offers_shortcuts()) << "this desktop's portal offers GlobalShortcuts";
    // Taken by the program after that answer.
    EXPECT_EQ(copy_command(), 0);
    expect_clipboard("123456");
    EXPECT_EQ(said(artefact("deviv.log")), std::vector<std::string>{});
    EXPECT_EQ(wayland().viewable_clients("deviv"), std::vector<::Window>{}) << "a message box";
}

}  // namespace
