// The built picker on a headless Wayland desktop with one 1024x768 monitor
// (session.sh): its windows on Xwayland, the pointer moved by the compositor,
// and under it a native Wayland client whose every pixel is known
// (test_pattern.h), which the program can read only through the ScreenCast
// portal and PipeWire.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "wayland_fixture.h"

#include <X11/keysym.h>

using namespace wayland_test;

namespace {

class WaylandOneMonitor : public WaylandPicker {
protected:
    void SetUp() override {
        WaylandPicker::SetUp();
        if (HasFatalFailure()) return;
        const Rect primary = desktop_->primary_monitor();
        ASSERT_TRUE(primary.x == 0 && primary.y == 0 && primary.width == 1024 && primary.height == 768)
            << "the primary monitor is " << primary.width << "x" << primary.height << " at " << print({primary.x, primary.y});
    }
};

TEST_F(WaylandOneMonitor, SwatchAndCopiedCodeTakeTheNativeWindowsColourUnderThePointer) {
    expect_pattern_shown_and_copied();
}

// The position readout must look as the program on X11 draws it for the same
// point (the reference runs over an X11 window, where Xwayland knows the pointer).
TEST_F(WaylandOneMonitor, PositionReadoutShowsWhereThePointerIs) {
    const std::vector<Point> points{{5, 7}, {321, 150}, {1018, 20}};
    const Reference reference = reference_readouts(points);
    ASSERT_FALSE(HasFailure()) << "no reference to compare with";
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    for (std::size_t i = 0; i < points.size(); ++i)
        expect_position_row(points[i], reference.position_rows[i], "position" + std::to_string(i));
}

TEST_F(WaylandOneMonitor, MagnifierShowsTheNativeWindowPixelForPixelUpToTheScreensEdges) {
    expect_magnifier_follows_pattern();
}

// Space with the picker focused: the code reaches X11 clients and, bridged by
// the compositor, native Wayland ones.
TEST_F(WaylandOneMonitor, SpaceCopiesTheCodeForXwaylandAndWaylandClients) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard("123456");
    expect_text_box_shows_copy_of(kNavy);

    std::optional<std::string> pasted;
    EXPECT_TRUE(wait_until([&] { return (pasted = session().paste_on_wayland()) == "123456"; }))
        << "wl-paste read " << (pasted ? "\"" + *pasted + "\"" : std::string("nothing"));
}

// The native window redraws a block under the resting pointer: the cast
// brings the new picture, and the program shows and copies it without a move.
TEST_F(WaylandOneMonitor, ANativeWindowRedrawnUnderAStillPointerIsShownAndCopied) {
    expect_redrawn_block_shown_and_copied();
}

// A native window redrawing away from the resting pointer and the magnifier's
// square brings the cast new pictures, and the program reads them, but has
// nothing new to show: its ticks stay asleep. A tick comes every frame while
// they run, a quarter of a second after each change.
TEST_F(WaylandOneMonitor, ANativeWindowRedrawnAwayFromThePointerWakesNoTicks) {
    constexpr Point kAway{700, 600};
    ASSERT_FALSE(wayland_pattern::inside(wayland_pattern::kRedrawn, kAway.x, kAway.y));
    ASSERT_NO_FATAL_FAILURE(hover(kAway, 20s));
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    expect_magnifier_shows_pattern_around(magnifier, kAway);
    // Settled: the ticks have stopped once a while goes by without a wake-up.
    const pid_t pid = program_->pid();
    ASSERT_TRUE(wait_until([&] {
        const long before = voluntary_switches(pid);
        std::this_thread::sleep_for(300ms);
        return voluntary_switches(pid) == before;
    })) << "the program never rests with the pointer still over a still screen";

    constexpr int kRedraws = 16;
    const long all_before = voluntary_switches(pid), others_before = voluntary_switches(pid, false);
    struct TakenAway {
        int toggles = 0;
        ~TakenAway() {
            if (toggles % 2 != 0) Session::current().toggle_redrawn_block();
        }
    } taken_away_at_the_end;
    for (int i = 0; i < kRedraws; ++i) {
        ASSERT_TRUE(session().toggle_redrawn_block()) << "the pattern client is not running";
        ++taken_away_at_the_end.toggles;
        std::this_thread::sleep_for(200ms);  // pacing: more than the cast's hand-over, less than the ticks' run-on
    }
    // PipeWire's threads took the pictures: the redraws reached the program.
    EXPECT_TRUE(wait_until([&] { return voluntary_switches(pid, false) - others_before >= kRedraws / 2; }))
        << "the program's other threads woke " << voluntary_switches(pid, false) - others_before << " times for "
        << kRedraws << " redraws";
    const long woken = voluntary_switches(pid) - all_before;
    RecordProperty("wakeups", std::to_string(woken));
    // A few for each picture (PipeWire's threads, the program's look at it),
    // and far fewer than ticks running all along (60 a second).
    EXPECT_LE(woken, 8 * kRedraws) << "the program woke " << woken << " times for " << kRedraws
                                   << " redraws away from the pointer";
    // And it still sees what is redrawn where it looks.
    ASSERT_NO_FATAL_FAILURE(hover({wayland_pattern::kRedrawn.x + 2, 65}));
}

// The user stops sharing the screen: the readouts show the unreadable pixel,
// the program runs on, and holds no more while the pointer keeps moving.
TEST_F(WaylandOneMonitor, CastStoppedFromOutsideLeavesUnreadableReadoutsAndNothingGrows) {
    const Reference reference = reference_readouts({{20, 150}});
    ASSERT_FALSE(HasFailure()) << "no reference to compare with";
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    ASSERT_NE(settled(kColourRows).pixels, reference.unreadable_colour_rows.pixels)
        << "the readouts of a pixel read look like those of an unreadable one";

    const std::optional<int> stopped = session().stop_casts();
    ASSERT_TRUE(stopped) << "the portal backend did not answer";
    ASSERT_GE(*stopped, 1) << "no screen cast was running";

    EXPECT_TRUE(wait_until([&] { return settled(kColourRows).pixels == reference.unreadable_colour_rows.pixels; }))
        << "the readouts do not show the unreadable pixel; see " << artefact("picker.png");
    // Over the navy block, whose code it is not.
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard("FFFFFF");

    // Round a circle clear of the picker for a few seconds, twice.
    const auto wander = [&] {
        for (int step = 0; step < 60; ++step) {
            const double angle = step * 0.1;
            desktop_->move_pointer({200 + static_cast<int>(std::lround(80 * std::cos(angle))),
                                    600 + static_cast<int>(std::lround(80 * std::sin(angle)))});
            std::this_thread::sleep_for(25ms);
        }
    };
    wander();
    const Usage before = usage_of(program_->pid());
    wander();
    const Usage after = usage_of(program_->pid());
    ASSERT_TRUE(program_->running()) << "deviv ended after the cast stopped; see " << artefact("deviv.log");
    EXPECT_EQ(after.threads, before.threads) << "threads";
    EXPECT_EQ(after.descriptors, before.descriptors) << "open file descriptors";
#ifndef DEVIV_SANITIZED  // the sanitizers' quarantine grows by design
    EXPECT_LE(after.resident_kb - before.resident_kb, 1024) << "resident memory grew from " << before.resident_kb
                                                            << " kB to " << after.resident_kb << " kB";
#endif
    RecordProperty("resident_kb_before", std::to_string(before.resident_kb));
    RecordProperty("resident_kb_after", std::to_string(after.resident_kb));
}

// ---------------------------------------------------------------------------
// A state folder of the test's own: the first start has no token to give.

class WaylandOneMonitorRestore : public WaylandPicker {
protected:
    void before_start() override {
        std::filesystem::remove_all(state_home());
        std::filesystem::create_directories(state_home());
        grants_before_ = session().grants().size();
    }

    std::vector<std::string> program_environment() const override {
        // The first of a name is the one read.
        std::vector<std::string> environment{"XDG_STATE_HOME=" + state_home()};
        const std::vector<std::string> rest = WaylandPicker::program_environment();
        environment.insert(environment.end(), rest.begin(), rest.end());
        return environment;
    }

    static std::string state_home() { return std::filesystem::absolute(artefact("state")); }
    static std::string token_file() { return state_home() + "/deviv/screencast-token"; }

    // The backend's log since the test began.
    std::vector<std::string> grants_since_start() const {
        const std::vector<std::string> all = session().grants();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(grants_before_, all.size())), all.end()};
    }

    std::size_t grants_before_ = 0;
};

TEST_F(WaylandOneMonitorRestore, SecondStartRestoresTheCastWithTheKeptToken) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    EXPECT_EQ(grants_since_start(), std::vector<std::string>{"new"});
    std::string token;
    ASSERT_TRUE(wait_until([&] {
        std::ifstream file(token_file());
        return static_cast<bool>(std::getline(file, token)) && !token.empty();
    })) << "no restore token in " << token_file();

    ASSERT_NO_FATAL_FAILURE(restart(true, "second.deviv.log"));
    // Not black, which a window shows before it first paints.
    ASSERT_NO_FATAL_FAILURE(hover({125, 65}, 20s));
    EXPECT_EQ(grants_since_start(), (std::vector<std::string>{"new", "restored"}))
        << "the second start did not hand the portal its token";
}

// Whatever is in the token's file, a start that cannot restore asks once
// afresh and keeps the new token.
TEST_F(WaylandOneMonitorRestore, ADamagedOrForgottenTokenMeansOneNewRequest) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}, 20s));
    const struct {
        const char* name;
        std::string content;
    } tokens[] = {
        {"damaged", std::string("\xff\x00\x01 not a token\n", 16)},
        {"unknown to the portal", "0c8a1d2e-5b7f-4e53-9a51-7d2f3c1e9b04\n"},
    };
    for (const auto& token : tokens) {
        SCOPED_TRACE(token.name);
        const std::size_t grants = grants_since_start().size();
        std::ofstream(token_file(), std::ios::binary | std::ios::trunc) << token.content;
        ASSERT_NO_FATAL_FAILURE(restart(true, std::string(token.name) + ".deviv.log"));
        ASSERT_NO_FATAL_FAILURE(hover({125, 65}, 20s));
        const std::vector<std::string> since = grants_since_start();
        EXPECT_EQ(std::vector<std::string>(since.begin() + static_cast<std::ptrdiff_t>(grants), since.end()),
                  std::vector<std::string>{"new"});
        std::string kept;
        EXPECT_TRUE(wait_until([&] {
            std::ifstream file(token_file());
            return std::getline(file, kept) && !kept.empty() && kept + "\n" != token.content;
        })) << "the new token was not kept; the file holds \"" << kept << "\"";
    }
}

// ---------------------------------------------------------------------------
// No portal on the program's session bus.

class WaylandOneMonitorNoPortal : public WaylandPicker {
protected:
    void SetUp() override {
        without_portal_ = true;
        WaylandPicker::SetUp();
    }
};

TEST_F(WaylandOneMonitorNoPortal, SaysSoOnceThenRunsAsOnX11) {
    expect_refusal_message("deviv.log", "offers no screen cast portal");

    // The picker goes on: over an X11 window Xwayland knows the pointer, and
    // Space copies what the rootless server lets it read (nothing: all bits set).
    ASSERT_NO_FATAL_FAILURE(paint({{{40, 40, 60, 60}, desktop_->pixel_of(kNavy)}}));
    desktop_->move_pointer({60, 60});
    ASSERT_NO_FATAL_FAILURE(wait_for_a_later_tick());
    ASSERT_NO_FATAL_FAILURE(press_space());
    expect_clipboard("FFFFFF");
}

// ---------------------------------------------------------------------------
// The user's answers to the portal's dialog, the backend standing in for it.

class WaylandOneMonitorAnswered : public WaylandPicker {
protected:
    void before_start() override { ASSERT_TRUE(session().answer_starts(first_answer_)) << "the backend did not answer"; }
    void after_stop() override { session().answer_starts("grant"); }

    std::string first_answer_ = "grant";
};

class WaylandOneMonitorRefused : public WaylandOneMonitorAnswered {
protected:
    void SetUp() override {
        first_answer_ = "refuse";
        WaylandOneMonitorAnswered::SetUp();
    }
};

TEST_F(WaylandOneMonitorRefused, SaysWhatTheUserAnsweredAndRunsOn) {
    expect_refusal_message("deviv.log", "did not allow the screen to be shared");

    ASSERT_TRUE(session().answer_starts("cancel"));
    ASSERT_NO_FATAL_FAILURE(restart(true, "cancelled.deviv.log"));
    expect_refusal_message("cancelled.deviv.log", "the screen sharing was cancelled");
}

// The dialog is up and nobody has answered: the windows show (SetUp found the
// picker) and tick, the readouts unreadable until the cast's first picture.
class WaylandOneMonitorDialogUp : public WaylandOneMonitorAnswered {
protected:
    void SetUp() override {
        first_answer_ = "hold";
        WaylandOneMonitorAnswered::SetUp();
    }
};

TEST_F(WaylandOneMonitorDialogUp, WindowsShowAndTickUntilTheUserAnswers) {
    const Reference reference = reference_readouts({{20, 150}});
    ASSERT_FALSE(HasFailure()) << "no reference to compare with";
    desktop_->move_pointer({125, 65});
    // The captions a tick writes, never those the window was made with.
    EXPECT_TRUE(wait_until([&] { return settled(kColourRows).pixels == reference.unreadable_colour_rows.pixels; }))
        << "the readouts do not show the unreadable pixel while the dialog is up; see " << artefact("picker.png");

    ASSERT_TRUE(session().answer_starts("grant"));
    ASSERT_NO_FATAL_FAILURE(hover({125, 65}, 20s));
}

}  // namespace
