// The magnifier and the help window, opened from the picker on a real X server
// with openbox: where they appear, what they show, and how they come and go.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "colours.h"
#include "commands.h"
#include "geometry.h"
#include "picker_fixture.h"
#include "screen_fixtures.h"
#include "waiting.h"
#include "x_desktop.h"

#include <X11/Xutil.h>

using namespace x11test;

namespace {

// Where to click in the picker, in its client pixels: the three controls of the
// magnifier strip, and the "?" box.
constexpr Point kStripLabel{60, 128};
constexpr Point kStripGlass{24, 128};
constexpr Point kStripCaret{112, 128};
constexpr Point kHelpBox{113, 97};

struct Companion {
    const char* caption;
    std::vector<Point> toggles;  // any of them shows or hides it
};
const Companion kMagnifier{"Screen Zoom", {kStripLabel, kStripCaret, kStripGlass}};
const Companion kHelp{"Form1", {kHelpBox}};

constexpr int kCompanionWidth = 129, kCompanionHeight = 73;

// The magnifier's picture box with its border, in its client pixels, and what
// the border holds: a 109x47 picture.
constexpr Rect kZoomBox{8, 16, 111, 49};
constexpr int kZoom = 10;
// The pointer's pixel is this many source pixels right of and below the
// source's corner: half the picture, in source pixels, rounded down.
constexpr int kPointerColumn = 5, kPointerRow = 2;
// Four bars around the pointer's block, in picture pixels.
constexpr Rect kMarkerBars[] = {{46, 14, 18, 5}, {46, 14, 5, 18}, {46, 30, 18, 5}, {60, 14, 5, 18}};

// The help sentence's label, in the help window's client pixels.
constexpr Rect kHelpLabel{8, 8, 113, 57};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kButtonFace{0xEF, 0xEF, 0xEF};

// A place for the picker clear of where its companions first appear, so the
// old and the new place cannot be confused.
constexpr Point kMovedPicker{150, 100};

// How long a hidden magnifier is watched: four renewals of its place on top.
constexpr auto kRenewals = 1200ms;

bool inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// Where a companion's outer top-left goes when it loads: 40 twips right of the
// picker's outer left and 40 twips above its outer bottom. 40 twips are 2 2/3
// pixels, so no tie arises to round.
Point companion_place(const Rect& picker_outer) {
    return {pixels_from_twips(picker_outer.x * 15.0 + 40),
            pixels_from_twips((picker_outer.y + picker_outer.height) * 15.0 - 40)};
}

// The grid lines every 10 pixels from the picture's corner and the marker are
// drawn with a checker of two greys, whose phase is the picture's own.
bool on_grid_or_marker(int c, int r) {
    if (c % kZoom == 0 || r % kZoom == 0) return true;
    for (const Rect& bar : kMarkerBars)
        if (inside(bar, c, r)) return true;
    return false;
}
Rgb grid_grey(int c, int r) { return (c + r) % 2 == 0 ? Rgb{0x80, 0x80, 0x80} : Rgb{0xC0, 0xC0, 0xC0}; }

// A different colour for every pixel of a 15x9 patch around a centre: more
// than the 11x5 pixels the magnifier enlarges. None is black or grey.
constexpr int kPatchHalfWidth = 7, kPatchHalfHeight = 4;
Rgb patch_colour(int dx, int dy) {
    return {static_cast<uint8_t>(0x20 + 0x0F * (dx + kPatchHalfWidth)),
            static_cast<uint8_t>(0x20 + 0x18 * (dy + kPatchHalfHeight)),
            static_cast<uint8_t>((dx + dy) % 2 == 0 ? 0xA5 : 0x5A)};
}

std::string print(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Rows holding dark pixels, run together where they touch, with the columns
// their dark pixels span.
struct Band {
    int top = 0, bottom = 0, left = 0, right = 0;
};
std::vector<Band> dark_bands(const Capture& capture) {
    std::vector<Band> bands;
    bool in_band = false;
    for (int y = 0; y < capture.height; ++y) {
        int left = capture.width, right = -1;
        for (int x = 0; x < capture.width; ++x) {
            if (!is_dark(capture.pixels[static_cast<std::size_t>(y * capture.width + x)])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (right < 0) {
            in_band = false;
            continue;
        }
        if (!in_band) bands.push_back({y, y, left, right});
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        in_band = true;
    }
    return bands;
}

class Companions : public PickerFixture {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        if (HasFatalFailure()) return;
        // Bound to the server with the window manager; without it nothing is framed.
        ASSERT_EQ(desktop_->depth(), 24);
        ASSERT_TRUE(wait_until([&] { return desktop_->frame_extents(window_).has_value(); }))
            << "the window manager never framed the picker";
    }

    Point client_point(Point client) const {
        const Point origin = client_origin();
        return {origin.x + client.x, origin.y + client.y};
    }

    Rect picker_outer() const { return desktop_->outer_rect(window_); }

    void click(Point picker_client_point) { desktop_->click(client_point(picker_client_point)); }

    // Waits for the companion's window to be on the screen.
    void expect_shown(const Companion& companion, ::Window& window) {
        const bool shown = wait_until([&] {
            window = desktop_->find_client(companion.caption);
            return window && desktop_->map_state(window) == IsViewable;
        });
        ASSERT_TRUE(shown) << "no viewable window captioned \"" << companion.caption << "\"";
    }

    // Borderless and the size it was made, with its outer top-left at the place.
    void expect_at(::Window window, Point place) {
        Rect outer;
        EXPECT_TRUE(wait_until([&] {
            outer = desktop_->outer_rect(window);
            return outer.x == place.x && outer.y == place.y;
        })) << "outer top-left at " << print({outer.x, outer.y}) << ", expected " << print(place)
            << "; the picker's outer rectangle is now " << print({picker_outer().x, picker_outer().y}) << " "
            << picker_outer().width << "x" << picker_outer().height;
        const Margins frame = desktop_->frame_extents(window).value_or(Margins{});
        EXPECT_TRUE(frame.left == 0 && frame.right == 0 && frame.top == 0 && frame.bottom == 0)
            << "framed: left " << frame.left << " right " << frame.right << " top " << frame.top << " bottom "
            << frame.bottom;
        EXPECT_EQ(outer.width, kCompanionWidth);
        EXPECT_EQ(outer.height, kCompanionHeight);
    }

    void expect_kept_above(::Window window) {
        std::vector<std::string> states;
        EXPECT_TRUE(wait_until([&] {
            states = desktop_->atom_names(window, "_NET_WM_STATE");
            return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
        })) << "_NET_WM_STATE holds " << ::testing::PrintToString(states);
    }

    // Watches a hidden window through several renewals of its place on top:
    // it must stay unmapped and out of the window manager's hands all along.
    void expect_stays_hidden(::Window window) {
        int looks = 0;
        const auto end = Clock::now() + kRenewals;
        while (Clock::now() < end) {
            const std::optional<int> state = desktop_->map_state(window);
            ASSERT_TRUE(state) << "the hidden window was destroyed after " << looks << " looks";
            ASSERT_EQ(*state, IsUnmapped) << "mapped again after " << looks << " looks";
            const std::optional<long> managed = desktop_->wm_state(window);
            ASSERT_TRUE(!managed || *managed == WithdrawnState)
                << "the window manager holds it in state " << *managed << " after " << looks << " looks";
            ++looks;
            std::this_thread::sleep_for(20ms);
        }
    }

    // Asks the window manager to close the companion and waits for its window
    // to go: the program unloads it.
    void close_through_window_manager(const Companion& companion, ::Window window) {
        desktop_->ask_to_close(window);
        ASSERT_TRUE(wait_until([&] { return desktop_->find_client(companion.caption) == 0; }))
            << "\"" << companion.caption << "\" stayed after the window manager asked it to close";
    }

    void move_picker(Point outer_top_left) {
        desktop_->ask_to_move(window_, outer_top_left);
        Rect outer;
        ASSERT_TRUE(wait_until([&] {
            outer = picker_outer();
            return outer.x == outer_top_left.x && outer.y == outer_top_left.y;
        })) << "the picker's outer top-left is at " << print({outer.x, outer.y}) << ", not "
            << print(outer_top_left);
    }

    // Paints a patch of distinct colours around the point, rests the pointer
    // there and compares every pixel of the picture box, border included, with
    // what the magnifier must draw.
    void expect_magnified_around(::Window magnifier, Point pointer) {
        std::vector<ColourBlocks::Block> blocks;
        for (int dy = -kPatchHalfHeight; dy <= kPatchHalfHeight; ++dy)
            for (int dx = -kPatchHalfWidth; dx <= kPatchHalfWidth; ++dx) {
                const Point at{pointer.x + dx, pointer.y + dy};
                if (at.x < 0 || at.y < 0 || at.x >= desktop_->width() || at.y >= desktop_->height()) continue;
                blocks.push_back({{at.x, at.y, 1, 1}, desktop_->pixel_of(patch_colour(dx, dy))});
            }
        ASSERT_NO_FATAL_FAILURE(paint(blocks));
        desktop_->move_pointer(pointer);

        // The screen as the magnifier reads it: off the root is black.
        const auto screen = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= desktop_->width() || y >= desktop_->height()) return kBlack;
            return patch_colour(x - pointer.x, y - pointer.y);
        };
        Capture expected{kZoomBox.width, kZoomBox.height, {}};
        for (int y = 0; y < kZoomBox.height; ++y)
            for (int x = 0; x < kZoomBox.width; ++x) {
                const int c = x - 1, r = y - 1;  // in the picture, inside the border
                const bool border = x == 0 || y == 0 || x == kZoomBox.width - 1 || y == kZoomBox.height - 1;
                expected.pixels.push_back(border                  ? kBlack
                                          : on_grid_or_marker(c, r) ? grid_grey(c, r)
                                                                    : screen(pointer.x - kPointerColumn + c / kZoom,
                                                                             pointer.y - kPointerRow + r / kZoom));
            }

        const Point origin = desktop_->origin_on_root(magnifier);
        const Rect box{origin.x + kZoomBox.x, origin.y + kZoomBox.y, kZoomBox.width, kZoomBox.height};
        Capture shown;
        const bool drawn = wait_until([&] {
            shown = desktop_->read(box);
            return shown.pixels == expected.pixels;
        });
        if (drawn) return;
        std::ostringstream differences;
        std::size_t count = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * box.width + x);
                if (shown.pixels[i] == expected.pixels[i]) continue;
                if (++count <= 8)
                    differences << "\n  picture pixel " << x - 1 << "," << y - 1 << ": " << shown.pixels[i]
                                << ", expected " << expected.pixels[i];
            }
        ADD_FAILURE() << "pointer at " << print(pointer) << ": " << count << " of " << shown.pixels.size()
                      << " pixels of the picture box differ" << differences.str() << "\nit holds "
                      << describe(shown);
    }

    // Closed by the window manager, then the picker moved: the toggle brings
    // the companion back under the picker's new place.
    void expect_reloaded_under_moved_picker(const Companion& companion) {
        ::Window window = 0;
        click(companion.toggles.front());
        ASSERT_NO_FATAL_FAILURE(expect_shown(companion, window));
        expect_at(window, companion_place(picker_outer()));

        ASSERT_NO_FATAL_FAILURE(close_through_window_manager(companion, window));
        ASSERT_NO_FATAL_FAILURE(move_picker(kMovedPicker));
        click(companion.toggles.back());
        ASSERT_NO_FATAL_FAILURE(expect_shown(companion, window));
        expect_at(window, companion_place(picker_outer()));
    }

    // Shown, then the picker moved: the companion stays where it was, shown or
    // hidden and shown again.
    void expect_place_kept_when_picker_moves(const Companion& companion) {
        ::Window window = 0;
        const Point place = companion_place(picker_outer());
        click(companion.toggles.front());
        ASSERT_NO_FATAL_FAILURE(expect_shown(companion, window));
        expect_at(window, place);

        ASSERT_NO_FATAL_FAILURE(move_picker(kMovedPicker));
        expect_at(window, place);

        click(companion.toggles.front());
        ASSERT_TRUE(wait_until([&] { return desktop_->map_state(window) == IsUnmapped; })) << "not hidden";
        click(companion.toggles.back());
        ASSERT_NO_FATAL_FAILURE(expect_shown(companion, window));
        expect_at(window, place);
    }
};

class Depth24Companions : public Companions {};

TEST_F(Depth24Companions, StripShowsTheMagnifierBorderlessAndOnTopUnderThePicker) {
    const Point place = companion_place(picker_outer());
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    expect_at(magnifier, place);
    expect_kept_above(magnifier);

    // A window raised and focused over it stays below it.
    ASSERT_NO_THROW(focus_ = std::make_unique<FocusWindow>(*desktop_, Rect{place.x - 30, place.y - 10, 200, 120}));
    ASSERT_TRUE(wait_until([&] {
        focus_->take_focus();
        return focus_->has_focus();
    })) << "could not focus the test's own window";
    ASSERT_TRUE(wait_until([&] { return desktop_->read({place.x - 20, place.y + 40, 1, 1}).pixels[0] == kWhite; }))
        << "the test's window is not on the screen beside the magnifier";
    const Point origin = desktop_->origin_on_root(magnifier);
    const Capture box = desktop_->read({origin.x + kZoomBox.x, origin.y + kZoomBox.y, kZoomBox.width, 1});
    EXPECT_EQ(box.count([](const Rgb& c) { return c == kBlack; }), box.pixels.size())
        << "the top of the picture box's border is covered: " << describe(box);
    EXPECT_EQ(desktop_->read({origin.x + 4, origin.y + 40, 1, 1}).pixels[0], kButtonFace)
        << "the magnifier's face is covered";
}

// Every pixel of the picture: the enlarged screen, the grid, the marker and the
// border. Near a corner part of the source lies off the screen.
TEST_F(Depth24Companions, MagnifierEnlargesTheTenTimesElevenByFivePixelsAroundThePointer) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));

    const Point pointers[] = {
        {300, 120},                                          // clear of both windows
        {2, 1},                                              // 3 columns and a row off the top-left
        {desktop_->width() - 3, desktop_->height() - 2},  // 3 columns and 1 row off the bottom-right
    };
    for (const Point& pointer : pointers) {
        SCOPED_TRACE("pointer at " + print(pointer));
        ASSERT_NO_FATAL_FAILURE(expect_magnified_around(magnifier, pointer));
    }
}

// Each control of the strip toggles; hidden, the magnifier stays hidden while
// its place on top is renewed, and comes back where it was.
TEST_F(Depth24Companions, AnyStripControlHidesOrShowsTheMagnifierAndHiddenItStaysUnmapped) {
    const Point place = companion_place(picker_outer());
    struct Step {
        Point control;
        const char* name;
        bool shows;
    };
    const Step steps[] = {
        {kStripLabel, "label", true},
        {kStripCaret, "caret", false},
        {kStripGlass, "glass", true},
        {kStripLabel, "label", false},
    };
    ::Window magnifier = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.shows ? "showing" : "hiding") + " with the " + step.name);
        click(step.control);
        if (step.shows) {
            ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
            expect_at(magnifier, place);
            expect_kept_above(magnifier);
        } else {
            ASSERT_TRUE(wait_until([&] { return desktop_->map_state(magnifier) == IsUnmapped; })) << "not hidden";
            ASSERT_NO_FATAL_FAILURE(expect_stays_hidden(magnifier));
        }
    }
}

TEST_F(Depth24Companions, QuestionMarkShowsTheHelpSentenceUnderThePicker) {
    const Point place = companion_place(picker_outer());
    click(kHelpBox);
    ::Window help = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kHelp, help));
    expect_at(help, place);

    // The whole client area once the sentence is drawn.
    const Point origin = desktop_->origin_on_root(help);
    Capture window;
    Capture label;
    const auto read = [&] {
        window = desktop_->read({origin.x, origin.y, kCompanionWidth, kCompanionHeight});
        label = desktop_->read({origin.x + kHelpLabel.x, origin.y + kHelpLabel.y, kHelpLabel.width,
                                kHelpLabel.height});
    };
    EXPECT_TRUE(wait_until([&] {
        read();
        return dark_bands(label).size() >= 3;
    })) << "no three lines of text in the label; it holds " << describe(label);
    save_screenshot(desktop_->name(), artefact("help.png"));

    // Black on the button face, and nothing else in the label.
    EXPECT_EQ(label.count([](const Rgb& c) { return c == kBlack || c == kButtonFace; }), label.pixels.size())
        << describe(label);
    EXPECT_GT(label.count([](const Rgb& c) { return c == kBlack; }), 0u);

    // Each line centred across the label, give or take a glyph's side bearing.
    for (const Band& band : dark_bands(label)) {
        const int left_margin = band.left, right_margin = kHelpLabel.width - 1 - band.right;
        EXPECT_LE(std::abs(left_margin - right_margin), 3)
            << "the line in rows " << band.top << "-" << band.bottom << " spans columns " << band.left << "-"
            << band.right << " of " << kHelpLabel.width;
    }

    // No ink outside the label: the frame's etched edge is grey and white.
    std::size_t stray = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if (!inside(kHelpLabel, x, y) && is_dark(window.pixels[static_cast<std::size_t>(y * window.width + x)]))
                ++stray;
    EXPECT_EQ(stray, 0u) << "dark pixels outside the label; the window holds " << describe(window);
}

TEST_F(Depth24Companions, ClosedMagnifierComesBackUnderThePickersNewPlace) {
    ASSERT_NO_FATAL_FAILURE(expect_reloaded_under_moved_picker(kMagnifier));
    ::Window magnifier = desktop_->find_client(kMagnifier.caption);
    expect_kept_above(magnifier);
    // Loaded afresh, it draws again.
    expect_magnified_around(magnifier, {800, 600});
}

TEST_F(Depth24Companions, ClosedHelpComesBackUnderThePickersNewPlace) {
    expect_reloaded_under_moved_picker(kHelp);
}

TEST_F(Depth24Companions, MagnifierKeepsItsPlaceWhenThePickerMoves) {
    expect_place_kept_when_picker_moves(kMagnifier);
}

TEST_F(Depth24Companions, HelpKeepsItsPlaceWhenThePickerMoves) { expect_place_kept_when_picker_moves(kHelp); }

}  // namespace
