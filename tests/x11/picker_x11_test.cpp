// The built picker on a real X server: its window as the window manager sees
// it, the swatch and the copy on Space, read back by other clients.
//
// Depth24* suites run on a 1024x768x24 server with openbox, Depth16* on a bare
// 640x480x16 server (see CMakeLists.txt).

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "clipboard_manager.h"
#include "colours.h"
#include "commands.h"
#include "geometry.h"
#include "picker_checks.h"
#include "program.h"
#include "screen_fixtures.h"
#include "waiting.h"
#include "x_desktop.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace x11test;

namespace {

// Colours whose readouts hold every hex digit, every decimal digit and the
// comma, the widest ones included.
const Rgb kLegibilityColours[] = {
    {0x01, 0x23, 0x45}, {0x67, 0x89, 0xAB}, {0xCD, 0xEF, 0x10}, {0x89, 0x80, 0xA5}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00},
};

// The suites are bound to their fixture's server; a wrong one would test nothing.
template <int kDepth>
class OnServerOfDepth : public Picker {
protected:
    void SetUp() override {
        Picker::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(desktop_->depth(), kDepth);
    }

    // A row of blocks above the picker window, which sits near the middle.
    static Rect block(int index) { return {40 + index * 60, 40, 50, 50}; }

    // The legibility colours in that row, painted.
    std::vector<Rect> paint_legibility_blocks() {
        std::vector<Rect> rects;
        std::vector<ColourBlocks::Block> blocks;
        for (const Rgb& colour : kLegibilityColours) {
            rects.push_back(block(static_cast<int>(rects.size())));
            blocks.push_back({rects.back(), desktop_->pixel_of(colour)});
        }
        paint(blocks);
        return rects;
    }
};

// ---------------------------------------------------------------------------
// 1024x768x24 with openbox

class Depth24 : public OnServerOfDepth<24> {};

TEST_F(Depth24, ReadoutCharactersStandApart) {
    const std::vector<Rect> blocks = paint_legibility_blocks();
    ASSERT_FALSE(HasFatalFailure());
    expect_legible_readouts(blocks, {0, 0});
}

TEST_F(Depth24, WindowHasItsCaptionClassAndAFixedClientSize) {
    expect_caption_and_fixed_client_size();
    EXPECT_EQ(desktop_->text_property(window_, "WM_CLASS"), std::string("deviv\0deviv\0", 12));
}

TEST_F(Depth24, OuterRectangleIsCentredOnThePrimaryMonitor) { expect_placed_on_primary_monitor(true); }

TEST_F(Depth24, NothingIsDrawnOutsideTheControls) { expect_plain_margins(); }

TEST_F(Depth24, SwatchFollowsTheColourUnderThePointerAndNothingIsCopiedWithoutSpace) {
    const std::vector<Rgb> colours{kNavy, kRed, {0x00, 0xFF, 0x00}, {0x56, 0x34, 0x12}, {0x00, 0x00, 0x00}, kWhite};
    std::vector<ColourBlocks::Block> blocks;
    for (std::size_t i = 0; i < colours.size(); ++i)
        blocks.push_back({block(static_cast<int>(i)), desktop_->pixel_of(colours[i])});
    ASSERT_NO_FATAL_FAILURE(paint(blocks));

    for (std::size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "block " << colours[i]);
        ASSERT_NO_FATAL_FAILURE(hover(blocks[i].rect, colours[i]));
    }

    expect_nothing_copied();
}

TEST_F(Depth24, SpaceInAnotherFocusedWindowCopiesTheColourAndStillReachesThatWindow) {
    expect_space_in_a_focused_window_copies({block(0), block(1)}, {700, 550, 200, 120});
}

TEST_F(Depth24, HoldingSpaceCopiesOnEveryTickAndReleasingKeepsTheLastCopy) {
    const std::vector<ColourBlocks::Block> blocks{{block(0), desktop_->pixel_of(kNavy)},
                                                  {block(1), desktop_->pixel_of(kRed)}};
    ASSERT_NO_FATAL_FAILURE(paint(blocks));
    ASSERT_NO_FATAL_FAILURE(hover(block(0), kNavy));
    {
        HeldKey space(*desktop_, XK_space);
        expect_clipboard("123456");
        expect_text_box_shows_copy_of(kNavy);

        // Still held, no new press: the copy follows the pointer.
        ASSERT_NO_FATAL_FAILURE(hover(block(1), kRed));
        expect_clipboard("FF0000");
        expect_text_box_shows_copy_of(kRed);
    }
    // A tick under way at the release read the key before it and may still copy.
    ASSERT_NO_FATAL_FAILURE(wait_for_a_later_tick());

    ASSERT_NO_FATAL_FAILURE(hover(block(0), kNavy));
    ASSERT_NO_FATAL_FAILURE(wait_for_a_later_tick());
    EXPECT_EQ(read_clipboard(desktop_->name()), std::optional<std::string>("FF0000"));
    EXPECT_TRUE(text_box_shows_copy_of(kRed)) << "the text box changed after Space was let go; it holds "
                                              << describe(text_box());
}

// deviv --copy, as a key binding of the desktop runs it with another window in
// front: the running picker copies what Space would, and the command ends
// with status 0.
TEST_F(Depth24, CopyCommandCopiesWhatSpaceCopies) {
    const std::vector<ColourBlocks::Block> blocks{{block(0), desktop_->pixel_of(kNavy)},
                                                  {block(1), desktop_->pixel_of(kRed)}};
    ASSERT_NO_FATAL_FAILURE(paint(blocks));
    ASSERT_NO_THROW(focus_ = std::make_unique<FocusWindow>(*desktop_, Rect{700, 550, 200, 120}));
    focus_->take_focus();
    const struct {
        Rect block;
        Rgb colour;
        std::string hex;
    } rows[] = {{block(0), kNavy, "123456"}, {block(1), kRed, "FF0000"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hex);
        ASSERT_NO_FATAL_FAILURE(hover(row.block, row.colour));
        EXPECT_EQ(run_command({DEVIV_PROGRAM, "--copy"}, desktop_->name(), 10s).exit_status, 0);
        expect_clipboard(row.hex);
        expect_text_box_shows_copy_of(row.colour);
    }
}

// The primary monitor is one the test adds, away from the root's origin; the
// program measures from it, which must cancel out for the colours.
class Depth24OffsetPrimary : public Depth24 {
protected:
    static constexpr Rect kMonitor{600, 200, 400, 500};

    void before_start() override {
        ASSERT_NO_THROW(monitor_ = std::make_unique<PrimaryMonitor>(*desktop_, kMonitor));
    }

    void after_stop() override { monitor_.reset(); }

    std::unique_ptr<PrimaryMonitor> monitor_;
};

TEST_F(Depth24OffsetPrimary, WindowIsCentredOnItAndColoursAreReadWhereThePointerIs) {
    expect_placed_on_primary_monitor(true);

    struct Case {
        Rect block;
        Rgb colour;
        std::string hex;
    };
    const std::vector<Case> cases{
        {{kMonitor.x + 20, kMonitor.y + 20, 50, 50}, kNavy, "123456"},  // on the primary monitor
        {block(0), kRed, "FF0000"},                                     // above and left of it
    };
    std::vector<ColourBlocks::Block> blocks;
    blocks.reserve(cases.size());
    for (const Case& c : cases) blocks.push_back({c.block, desktop_->pixel_of(c.colour)});
    ASSERT_NO_FATAL_FAILURE(paint(blocks));

    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Space over " << c.colour);
        ASSERT_NO_FATAL_FAILURE(hover(c.block, c.colour));
        tap_key(*desktop_, XK_space);
        expect_clipboard(c.hex);
        expect_text_box_shows_copy_of(c.colour);
    }
}

// The position readout is relative to the primary monitor: with the pointer at
// (12, 34) from its corner it must look exactly as it does at (12, 34) on a
// screen whose primary monitor is the root's origin.
// Left of and above the primary monitor, the position readouts carry minus signs.
TEST_F(Depth24OffsetPrimary, NegativePositionCharactersStandApart) {
    const std::vector<Rect> blocks = paint_legibility_blocks();
    ASSERT_FALSE(HasFatalFailure());
    expect_legible_readouts(blocks, {kMonitor.x, kMonitor.y});
}

TEST_F(Depth24OffsetPrimary, PointerPositionIsMeasuredFromThePrimaryMonitor) {
    constexpr Point kOffset{12, 34};
    const Capture on_offset_monitor = readout_at({kMonitor.x + kOffset.x, kMonitor.y + kOffset.y}, kPositionRow);
    ASSERT_FALSE(HasFailure());

    // The same program with the primary monitor back at the root's origin.
    program_.reset();
    monitor_.reset();
    ASSERT_NO_FATAL_FAILURE(start_program("plain.deviv.log"));
    desktop_->move_pointer(kOffset);
    EXPECT_TRUE(wait_until([&] { return desktop_->read(on_root(kPositionRow)).pixels == on_offset_monitor.pixels; }))
        << "the position readout differs from the one shown " << kOffset.x << "," << kOffset.y
        << " from the corner of the primary monitor";
}

// Closing the window ends the program. Whatever it leaves running when it ends
// is adopted by the test process, which then sees it among its children.
class Depth24Closing : public Depth24 {
protected:
    void before_start() override { ASSERT_NO_THROW(orphans_ = std::make_unique<AdoptOrphans>()); }
    void after_stop() override { orphans_.reset(); }

    void expect_nothing_left_running() {
        EXPECT_EQ(child_processes(), std::vector<std::string>{}) << "processes left behind by deviv";
    }

    std::unique_ptr<AdoptOrphans> orphans_;
};

// With a copy on the clipboard and no clipboard manager to take it.
TEST_F(Depth24Closing, ClosingTheWindowEndsTheProgramWithStatusZeroAndLeavesNothingRunning) {
    ASSERT_NO_FATAL_FAILURE(paint({{block(0), desktop_->pixel_of(kNavy)}}));
    ASSERT_NO_FATAL_FAILURE(hover(block(0), kNavy));
    tap_key(*desktop_, XK_space);
    expect_clipboard("123456");

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_with_status_zero());
    XWindowAttributes attributes{};
    EXPECT_FALSE(XGetWindowAttributes(desktop_->display(), window_, &attributes)) << "its window stayed";
    expect_nothing_left_running();
}

// A clipboard manager runs: the code copied last outlives the program.
class Depth24ClipboardManager : public Depth24Closing {
protected:
    void before_start() override {
        ASSERT_NO_FATAL_FAILURE(Depth24Closing::before_start());
        ASSERT_NO_THROW(manager_ = std::make_unique<ClipboardManager>(desktop_->name()));
    }
    void after_stop() override {
        manager_.reset();
        Depth24Closing::after_stop();
    }

    // Copies a code, ends the program the given way and checks that the
    // manager was asked for the code, got it and now serves it to others.
    void expect_code_handed_over_when(const std::function<void()>& end_program) {
        const Atom clipboard = XInternAtom(desktop_->display(), "CLIPBOARD", False);
        ASSERT_NO_FATAL_FAILURE(paint({{block(0), desktop_->pixel_of(kNavy)}}));
        ASSERT_NO_FATAL_FAILURE(hover(block(0), kNavy));
        tap_key(*desktop_, XK_space);
        expect_clipboard("123456");
        ASSERT_NE(XGetSelectionOwner(desktop_->display(), clipboard), manager_->window())
            << "the manager took the CLIPBOARD unasked:\n" << manager_->log();
        EXPECT_TRUE(manager_->saves().empty()) << "asked to save while the program runs:\n" << manager_->log();

        end_program();
        ASSERT_NO_FATAL_FAILURE(expect_exit_with_status_zero());
        const std::vector<ClipboardManager::Save> saves = manager_->saves();
        ASSERT_EQ(saves.size(), 1u) << "SAVE_TARGETS requests; the manager saw:\n" << manager_->log();
        EXPECT_EQ(saves[0].text, std::optional<std::string>("123456")) << "the manager saw:\n" << manager_->log();
        EXPECT_EQ(XGetSelectionOwner(desktop_->display(), clipboard), manager_->window())
            << "the manager does not hold the CLIPBOARD; it saw:\n" << manager_->log();

        // Another client pastes after the program is gone.
        expect_clipboard("123456");
        expect_nothing_left_running();

        // Qt says so when it gives up waiting for the manager's answer.
        const std::string log = read_log(artefact("deviv.log"));
        EXPECT_EQ(log.find("clipboard manager"), std::string::npos) << "deviv's output:\n" << log;
    }

    std::unique_ptr<ClipboardManager> manager_;
};

TEST_F(Depth24ClipboardManager, ClosingTheWindowHandsTheCopiedCodeToTheManager) {
    expect_code_handed_over_when([this] { close_window(); });
}

TEST_F(Depth24ClipboardManager, TerminationSignalHandsTheCopiedCodeToTheManager) {
    expect_code_handed_over_when([this] { terminate(); });
}

// ---------------------------------------------------------------------------
// 640x480x16 without a window manager

class Depth16 : public OnServerOfDepth<16> {};

TEST_F(Depth16, UnframedWindowIsCentredOnThePrimaryMonitor) { expect_placed_on_primary_monitor(false); }

TEST_F(Depth16, NothingIsDrawnOutsideTheControls) { expect_plain_margins(); }

TEST_F(Depth16, ReadoutCharactersStandApart) {
    const std::vector<Rect> blocks = paint_legibility_blocks();
    ASSERT_FALSE(HasFatalFailure());
    expect_legible_readouts(blocks, {0, 0});
}

// Full-intensity channels of a 5-6-5 pixel are 255 whatever the scaling, so
// these read back exactly.
TEST_F(Depth16, SpaceCopiesTheFullIntensityColoursOf565Pixels) {
    struct Case {
        unsigned long pixel;
        Rgb colour;
        std::string hex;
    };
    const std::vector<Case> cases{
        {0xF800, kRed, "FF0000"},
        {0x07E0, {0x00, 0xFF, 0x00}, "00FF00"},
        {0x001F, {0x00, 0x00, 0xFF}, "0000FF"},
        {0xFFFF, kWhite, "FFFFFF"},
    };
    std::vector<ColourBlocks::Block> blocks;
    for (std::size_t i = 0; i < cases.size(); ++i) blocks.push_back({block(static_cast<int>(i)), cases[i].pixel});
    ASSERT_NO_FATAL_FAILURE(paint(blocks));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "pixel 0x" << std::hex << cases[i].pixel);
        ASSERT_NO_FATAL_FAILURE(hover(blocks[i].rect, cases[i].colour));
        tap_key(*desktop_, XK_space);
        expect_clipboard(cases[i].hex);
        expect_text_box_shows_copy_of(cases[i].colour);
    }
}

}  // namespace
