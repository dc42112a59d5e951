// What the desktop may do to a running program, and what it must survive: the
// X server going away, another client taking the clipboard over and over, the
// monitors changing, a storm of clicks, and a run-time error in an event.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "companion_checks.h"
#include "held_resources.h"
#include "own_server.h"
#include "spawning.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

// The program ends by itself within a second of losing its X server, saying
// why, with a nonzero status and not by a signal (no core dump), and leaves
// nothing running.
TEST(ServerLoss, ProgramEndsWithinASecondWithAMessageAndLeavesNothing) {
    AdoptOrphans orphans;
    OwnServer server;
    const std::string log = "x11-output/ServerLoss.deviv.log";
    std::filesystem::create_directories("x11-output");
    Program program(DEVIV_PROGRAM, server.name(), log);
    {
        Desktop desktop(server.name());
        ::Window picker = 0;
        ASSERT_TRUE(wait_until([&] {
            picker = desktop.find_client(kPickerCaption);
            return picker && desktop.map_state(picker) == IsViewable;
        })) << "no picker window";
        // Both timers running: the magnifier's too.
        const Point origin = desktop.origin_on_root(picker);
        desktop.click({origin.x + kStripLabel.x, origin.y + kStripLabel.y});
        ASSERT_TRUE(wait_until([&] { return desktop.find_client(kMagnifier.caption) != 0; })) << "no magnifier";
    }  // our own connection goes first, or losing the server would end the test

    server.kill_now();
    const std::optional<int> status = program.wait_for_exit(1s);
    ASSERT_TRUE(status) << "deviv still runs a second after its X server went away";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "deviv " << describe_status(*status);
    // Said by Xlib or by Qt, whichever connection notices first.
    const std::string output = read_log(log);
    EXPECT_TRUE(std::regex_search(output, std::regex("X(11)? connection.* broke")))
        << "no word of the lost X connection; deviv's output:\n" << output;
    EXPECT_EQ(child_processes(), std::vector<std::string>{}) << "processes left behind";
    EXPECT_EQ(sanitizer_report(log), "");
}

class Depth24Faults : public Companions {};

// Space held while another client takes the clipboard over and over: the
// program keeps running and sampling, and copies again once it is let alone.
TEST_F(Depth24Faults, ClipboardTakenOverAndOverWhileSpaceIsHeld) {
    const Rect navy{60, 60, 40, 40}, red{120, 60, 40, 40};
    ASSERT_NO_FATAL_FAILURE(paint({{navy, desktop_->pixel_of(kNavy)}, {red, desktop_->pixel_of(kRed)}}));
    ASSERT_NO_FATAL_FAILURE(hover(navy, kNavy));
    {
        HeldKey space(*desktop_, XK_space);
        const Output storm = run_command(
            {"sh", "-c",
             "i=0; while [ $i -lt 100 ]; do printf other$i | xclip -selection clipboard -i >/dev/null 2>&1;"
             " i=$((i + 1)); done"},
            desktop_->name(), 30s);
        ASSERT_EQ(storm.exit_status, 0) << "the xclip loop did not finish";
        ASSERT_TRUE(program_->running()) << "deviv ended during the storm; see " << artefact("deviv.log");
    }
    ASSERT_NO_FATAL_FAILURE(hover(red, kRed));
    tap_key(*desktop_, XK_space);
    expect_clipboard("FF0000");
    expect_text_box_shows_copy_of(kRed);
}

// A hundred clicks on the strip in two seconds leave the magnifier as the count
// says, and the program holding what it held before them.
TEST_F(Depth24Faults, HundredToggleClicksInTwoSecondsEndAsCountedAndLeakNothing) {
    // Loaded, hidden and shown once, and drawn a few times: whatever Qt makes
    // on first use is made before the count.
    ::Window magnifier = 0;
    click(kStripLabel);
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    click(kStripLabel);
    ASSERT_TRUE(wait_until([&] { return desktop_->map_state(magnifier) == IsUnmapped; })) << "not hidden";
    click(kStripLabel);
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    std::this_thread::sleep_for(300ms);
    const auto x_before = x_resources_of(*desktop_, program_->pid());
    ASSERT_TRUE(x_before) << "the X server does not say what deviv holds";

    for (int i = 0; i < 100; ++i) {
        click(kStripLabel);
        std::this_thread::sleep_for(20ms);
    }
    // An even count: shown, as before them, and still so a few frames later.
    EXPECT_TRUE(wait_until([&] { return desktop_->map_state(magnifier) == IsViewable; })) << "hidden";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(desktop_->map_state(magnifier), IsViewable) << "hidden after the clicks had been handled";

    const std::optional<DrawingResources> drawing = drawing_resources_of(*program_, artefact("deviv.log"));
    ASSERT_TRUE(drawing) << "deviv did not report its drawing resources";
    EXPECT_EQ(drawing->contexts, 0);
    EXPECT_EQ(drawing->objects, 0);
    EXPECT_EQ(x_resources_of(*desktop_, program_->pid()), x_before) << "X resources changed";
}

// The test-only build whose magnifier overflows in its timer half a second
// after start, its message box up.
class Depth24RunTimeError : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("x11-output");
        program_ = std::make_unique<Program>(DEVIV_OVERFLOWING_PROGRAM, desktop_.name(), log_);
        ASSERT_TRUE(wait_until([&] {
            box_ = desktop_.find_client("deviv");
            return box_ && desktop_.map_state(box_) == IsViewable;
        })) << "no message box; deviv's output:\n" << read_log(log_);
    }

    AdoptOrphans orphans_;
    Desktop desktop_{fixture_display_name()};
    const std::string log_ =
        std::string("x11-output/Depth24RunTimeError.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
        ".deviv.log";
    std::unique_ptr<Program> program_;
    ::Window box_ = 0;
};

// Once the box is dismissed the program ends with a nonzero status, leaving
// nothing behind.
TEST_F(Depth24RunTimeError, InAnEventProcedureShowsTheMessageAndEndsTheProgram) {
    EXPECT_NE(read_log(log_).find("Run-time error '6'"), std::string::npos) << read_log(log_);
    EXPECT_TRUE(program_->running()) << "ended before the message was dismissed";

    desktop_.ask_to_close(box_);
    const std::optional<int> status = program_->wait_for_exit(5s);
    ASSERT_TRUE(status) << "deviv runs on after the message";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "deviv " << describe_status(*status);
    EXPECT_EQ(child_processes(), std::vector<std::string>{}) << "processes left behind";
    EXPECT_EQ(sanitizer_report(log_), "");
}

// No tick comes while the box is up: deviv --copy is told so at once, not
// after waiting for an answer, and fails. The box stays for the user.
TEST_F(Depth24RunTimeError, DevivCopyMeanwhileFailsSayingWhy) {
    const Output copy = run_command({"sh", "-c", "\"$0\" --copy 2>&1", DEVIV_PROGRAM}, desktop_.name(), 20s);
    EXPECT_EQ(copy.exit_status, 1) << copy.out;
    EXPECT_NE(copy.out.find("deviv: the running picker did not copy: it has stopped on Run-time error '6': Overflow\n"),
              std::string::npos)
        << copy.out;
    EXPECT_TRUE(program_->running()) << "ended before the message was dismissed";
    EXPECT_EQ(desktop_.map_state(box_), IsViewable) << "the message box went";
}

// The left monitor changes from 1280x720 to 1024x768 while both windows run,
// so the primary one moves 256 pixels left and the root shrinks.
class TwoMonitorsChanging : public Companions {
protected:
    void after_stop() override {
        const Output restored =
            run_command({"xrandr", "--fb", "2304x768", "--output", "DUMMY1", "--mode", "1280x720", "--pos", "0x0",
                         "--output", "DUMMY0", "--pos", "1280x0", "--primary"},
                        desktop_->name());
        EXPECT_EQ(restored.exit_status, 0) << "the two-monitor layout could not be put back";
    }

    void change_monitors() {
        ASSERT_EQ(run_command({"xrandr", "--addmode", "DUMMY1", "1024x768"}, desktop_->name()).exit_status, 0);
        ASSERT_EQ(run_command({"xrandr", "--fb", "2048x768", "--output", "DUMMY1", "--mode", "1024x768", "--pos",
                               "0x0", "--output", "DUMMY0", "--pos", "1024x0", "--primary"},
                              desktop_->name())
                      .exit_status,
                  0);
        ASSERT_TRUE(wait_until([&] { return desktop_->width() == 2048 && desktop_->primary_monitor().x == 1024; }))
            << "the server did not take the new layout";
    }
};

TEST_F(TwoMonitorsChanging, SamplingPlacementAndTheMagnifierFollowTheNewLayout) {
    const int old_primary_x = desktop_->primary_monitor().x;
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    // The position readout of a point 12,34 from the primary monitor's corner.
    const Capture before = readout_at({old_primary_x + 12, 34}, kPositionRow);

    ASSERT_NO_FATAL_FAILURE(change_monitors());

    // Measured from the primary monitor where it is now.
    desktop_->move_pointer({desktop_->primary_monitor().x + 12, 34});
    EXPECT_TRUE(wait_until([&] { return desktop_->read(on_root(kPositionRow)).pixels == before.pixels; }))
        << "the position readout is not measured from the moved primary monitor";
    // The colour under the pointer, and the magnifier up to the new right edge.
    const Rect block{1500, 300, 40, 40};
    ASSERT_NO_FATAL_FAILURE(paint({{block, desktop_->pixel_of(kNavy)}}));
    ASSERT_NO_FATAL_FAILURE(hover(block, kNavy));
    tap_key(*desktop_, XK_space);
    expect_clipboard("123456");
    blocks_.reset();
    expect_magnified_around(magnifier, {desktop_->width() - 3, 400});

    // A companion loaded now docks under the picker as it stands.
    click(kHelpBox);
    ::Window help = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
    expect_at(help, companion_place());
}

}  // namespace
