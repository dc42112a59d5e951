// The Windows build of deviv under Wine, on a 1024x768x24 Xvfb with openbox,
// driven from outside as the x11 tests drive deviv: its windows found by
// their captions, the pointer moved and Space typed through XTest, the screen
// and the clipboard read back by other X clients.
//
// Wine shows the picker, a framed window, as an X window of its client area
// alone, which openbox frames; the borderless magnifier as an X window of its
// own size that no window manager handles.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion_checks.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace x11test;

namespace {

constexpr Rgb kDodgerBlue{0x1E, 0x90, 0xFF};

// Wine gives the picker the frame Windows would draw, a few pixels around
// its client area, whatever openbox draws; 40 twips in from that frame's
// bottom-left corner, the magnifier lands this close to the client area's.
constexpr int kDockSlack = 8;

class WindowsBuild : public Companions {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_regular_file(DEVIV_WINDOWS_EXE)) << "no Windows build at " DEVIV_WINDOWS_EXE;
        Companions::SetUp();
    }

    // Wine's desktop process can outlive the program of an earlier case and
    // still serve what it copied; its copy must not pass for this one's.
    void before_start() override {
        ::Display* display = desktop_->display();
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const ::Window owner = XCreateSimpleWindow(display, desktop_->root(), -10, -10, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, clipboard, owner, CurrentTime);
        XDestroyWindow(display, owner);  // and with it the selection
        XSync(display, False);
        ASSERT_TRUE(wait_until([&] { return XGetSelectionOwner(display, clipboard) == None; }))
            << "the clipboard could not be emptied";
    }

    // A row of blocks above the picker, which stands near the middle.
    static Rect block(int index) { return {40 + index * 60, 40, 50, 50}; }

    std::vector<ColourBlocks::Block> blocks_of(const std::vector<Rgb>& colours) const {
        std::vector<ColourBlocks::Block> blocks;
        blocks.reserve(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i)
            blocks.push_back({block(static_cast<int>(i)), desktop_->pixel_of(colours[i])});
        return blocks;
    }

    // Wine sees only the keys typed into its own windows: a click on the
    // picker's caption gives it the keyboard, as a user would.
    void focus_picker() {
        const Margins frame = desktop_->frame_extents(window_).value_or(Margins{});
        const Point origin = client_origin();
        // Left of the middle, clear of the window menu's icon and of the buttons.
        desktop_->click({origin.x + kClientWidth / 3, origin.y - static_cast<int>(frame.top) / 2});
        ::Window focus = 0;
        ASSERT_TRUE(wait_until([&] {
            int revert = 0;
            XGetInputFocus(desktop_->display(), &focus, &revert);
            return focus == window_;
        })) << "the picker did not get the keyboard; window 0x" << std::hex << focus << " has it";
    }

    // No frame of the window manager's around it, and its X window all of
    // its 129x73.
    void expect_borderless(::Window window) {
        const Margins frame = desktop_->frame_extents(window).value_or(Margins{});
        EXPECT_TRUE(frame.left == 0 && frame.right == 0 && frame.top == 0 && frame.bottom == 0)
            << "framed: left " << frame.left << " right " << frame.right << " top " << frame.top << " bottom "
            << frame.bottom;
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(desktop_->display(), window, &attributes));
        EXPECT_EQ(attributes.width, kCompanionWidth);
        EXPECT_EQ(attributes.height, kCompanionHeight);
    }

    void expect_docked_under_picker(::Window magnifier) {
        const Point picker = client_origin();
        const Point corner{picker.x, picker.y + kClientHeight};
        const Point at = desktop_->origin_on_root(magnifier);
        EXPECT_TRUE(std::abs(at.x - corner.x) <= kDockSlack && std::abs(at.y - corner.y) <= kDockSlack)
            << "the magnifier's top-left is at " << print(at) << ", the picker's client area's bottom-left at "
            << print(corner);
    }

    // A white window raised and focused over it leaves it uncovered: no white
    // on the top edge of its picture box. Wine leaves a borderless window
    // unmanaged, which openbox never stacks its own over; one it manages must
    // have asked to be kept above.
    void expect_on_top(::Window magnifier) {
        if (desktop_->wm_state(magnifier)) expect_kept_above(magnifier);
        const Point origin = desktop_->origin_on_root(magnifier);
        ASSERT_NO_THROW(focus_ = std::make_unique<FocusWindow>(*desktop_, Rect{origin.x - 30, origin.y - 10, 200, 120}));
        ASSERT_TRUE(wait_until([&] {
            focus_->take_focus();
            return focus_->has_focus();
        })) << "could not focus the test's own window";
        ASSERT_TRUE(wait_until([&] { return desktop_->read({origin.x - 20, origin.y + 40, 1, 1}).pixels[0] == kWhite; }))
            << "the test's window is not on the screen beside the magnifier";
        const Capture edge = desktop_->read({origin.x + kZoomBox.x, origin.y + kZoomBox.y, kZoomBox.width, 1});
        EXPECT_EQ(edge.count([](const Rgb& c) { return c == kWhite; }), 0u)
            << "the top of the picture box is covered: " << describe(edge);
        focus_.reset();
    }
};

TEST_F(WindowsBuild, PickerHasItsCaptionAndAFixedClientAreaOf129By145) {
    expect_caption_and_fixed_client_size();

    // The X window is the client area and nothing more: had Wine drawn a
    // frame or caption of its own inside it, its edges would not be the
    // window's plain colour.
    expect_plain_margins();
}

// Colours read where the pointer rests, the swatch's 15x15 inside taking
// each whole, and Space never pressed.
TEST_F(WindowsBuild, SwatchFollowsTheColourUnderThePointerAndNothingIsCopiedWithoutSpace) {
    const std::vector<Rgb> colours{kDodgerBlue, kNavy, kRed, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0x00}, kWhite};
    const std::vector<ColourBlocks::Block> blocks = blocks_of(colours);
    ASSERT_NO_FATAL_FAILURE(paint(blocks));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "block " << colours[i]);
        ASSERT_NO_FATAL_FAILURE(hover(blocks[i].rect, colours[i]));
    }
    expect_nothing_copied();
}

TEST_F(WindowsBuild, SpaceWithThePickerFocusedCopiesTheCodeOfTheColourUnderThePointer) {
    struct Step {
        Rgb colour;
        std::string hex;
    };
    const std::vector<Step> steps{{kDodgerBlue, "1E90FF"}, {kNavy, "123456"}, {{0xFF, 0xFF, 0x00}, "FFFF00"}};
    std::vector<Rgb> colours;
    colours.reserve(steps.size());
    for (const Step& step : steps) colours.push_back(step.colour);
    const std::vector<ColourBlocks::Block> blocks = blocks_of(colours);
    ASSERT_NO_FATAL_FAILURE(paint(blocks));
    ASSERT_NO_FATAL_FAILURE(focus_picker());

    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "Space over " << steps[i].colour);
        ASSERT_NO_FATAL_FAILURE(hover(blocks[i].rect, steps[i].colour));
        tap_key(*desktop_, XK_space);
        expect_clipboard(steps[i].hex);
        expect_text_box_shows_copy_of(steps[i].colour);
    }
}

// Each control of the strip toggles it; hidden, it stays hidden while the
// program renews its place on top.
TEST_F(WindowsBuild, StripShowsTheMagnifierBorderlessUnderThePickerAndTheNextClickHidesIt) {
    toggle_with_each_strip_control([&](::Window magnifier) {
        expect_borderless(magnifier);
        expect_docked_under_picker(magnifier);
        ASSERT_NO_FATAL_FAILURE(expect_on_top(magnifier));
    });
}

// Every pixel of the picture box, border included: the enlarged screen, the
// grid and the marker. Near a corner part of the source lies off the screen,
// which shows black. (Wine reads a block of the screen that reaches past its
// edges as black throughout; the program reads only the part on it.)
TEST_F(WindowsBuild, MagnifierEnlargesTheElevenByFivePixelsAroundThePointerTenTimes) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    const Point pointers[] = {
        {300, 120},                                       // clear of both windows
        {760, 600},
        {2, 1},                                           // 3 columns and a row off the top-left
        {desktop_->width() - 3, desktop_->height() - 2},  // 3 columns and 1 row off the bottom-right
    };
    for (const Point& pointer : pointers) {
        SCOPED_TRACE("pointer at " + print(pointer));
        ASSERT_NO_FATAL_FAILURE(expect_magnified_around(magnifier, pointer));
    }
}

// The companions, loaded and shown, do not keep the program alive.
TEST_F(WindowsBuild, ClosingThePickerEndsTheProgramWithStatusZero) {
    ::Window magnifier = 0, help = 0;
    click(kStripLabel);
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    click(kHelpBox);
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_with_status_zero());
    EXPECT_EQ(desktop_->map_state(window_), std::nullopt) << "its window stayed";
}

}  // namespace
