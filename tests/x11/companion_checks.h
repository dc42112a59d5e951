// The magnifier and help windows as a test sees them: the controls that open
// them, where they must appear, and every pixel the magnifier must draw.
#pragma once

#include "picker_checks.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xutil.h>

namespace x11test {

// Where to click in the picker, in its client pixels: the three controls of the
// magnifier strip, and the "?" box.
inline constexpr Point kStripLabel{60, 128};
inline constexpr Point kStripGlass{24, 128};
inline constexpr Point kStripCaret{112, 128};
inline constexpr Point kHelpBox{113, 97};

struct Companion {
    const char* caption;
    std::vector<Point> toggles;  // any of them shows or hides it
};
const Companion kMagnifier{"Screen Zoom", {kStripLabel, kStripCaret, kStripGlass}};
const Companion kHelp{"Form1", {kHelpBox}};

inline constexpr int kCompanionWidth = 129, kCompanionHeight = 73;

// The magnifier's picture box with its one-pixel border, in its client's
// unscaled pixels. The border holds a 109x47 picture, scaled to device pixels.
inline constexpr Rect kZoomBox{8, 16, 111, 49};
inline constexpr int kZoom = 10;

// The help sentence's label, in the help window's client pixels.
inline constexpr Rect kHelpLabel{8, 8, 113, 57};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kButtonFace{0xEF, 0xEF, 0xEF};

// A place for the picker clear of where its companions first appear, so the
// old and the new place cannot be confused.
inline constexpr Point kMovedPicker{150, 100};

// How long a hidden magnifier is watched: four renewals of its place on top.
inline constexpr auto kRenewals = 1200ms;

inline bool inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// The picture of the magnifier, W x H device pixels: the screen around the
// pointer ten times enlarged, under a grid every 10 pixels from the picture's
// corner and four bars around the pointer's block, both in a checker of two
// greys whose phase is the picture's own.
class ZoomPicture {
public:
    ZoomPicture(int width, int height)
        : m_width(width), m_height(height), m_column(width / 2 / kZoom), m_row(height / 2 / kZoom) {
        // The bars' corners are the centre less 9 and plus 6, a tie to the even pixel.
        const int left = static_cast<int>(std::nearbyint(width / 2.0 - 9));
        const int top = static_cast<int>(std::nearbyint(height / 2.0 - 9));
        const int right = static_cast<int>(std::nearbyint(width / 2.0 + 6));
        const int bottom = static_cast<int>(std::nearbyint(height / 2.0 + 6));
        m_bars = {{left, top, 18, 5}, {left, top, 5, 18}, {left, bottom, 18, 5}, {right, top, 5, 18}};
    }

    // The pixel at c, r of the picture, given the screen as the magnifier reads it.
    template <class Screen>
    Rgb at(int c, int r, Point pointer, const Screen& screen) const {
        if (on_grid_or_marker(c, r)) return (c + r) % 2 == 0 ? Rgb{0x80, 0x80, 0x80} : Rgb{0xC0, 0xC0, 0xC0};
        return screen(pointer.x - m_column + c / kZoom, pointer.y - m_row + r / kZoom);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    bool on_grid_or_marker(int c, int r) const {
        if (c % kZoom == 0 || r % kZoom == 0) return true;
        for (const Rect& bar : m_bars)
            if (inside(bar, c, r)) return true;
        return false;
    }

    int m_width, m_height;
    int m_column, m_row;  // the pointer's pixel, in source pixels from the source's corner
    std::vector<Rect> m_bars;
};

inline std::string print(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Rows holding dark pixels, run together where they touch, with the columns
// their dark pixels span.
struct Band {
    int top = 0, bottom = 0, left = 0, right = 0;
};
inline std::vector<Band> dark_bands(const Capture& capture) {
    std::vector<Band> bands;
    bool in_band = false;
    for (int y = 0; y < capture.height; ++y) {
        int left = capture.width, right = -1;
        for (int x = 0; x < capture.width; ++x) {
            if (!is_dark(capture.at(x, y))) continue;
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

class Companions : public Picker {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        if (HasFatalFailure()) return;
        // Bound to the server with the window manager; without it nothing is framed.
        ASSERT_EQ(desktop_->depth(), 24);
        ASSERT_TRUE(wait_until([&] { return desktop_->frame_extents(window_).has_value(); }))
            << "the window manager never framed the picker";
    }

    Rect picker_outer() const { return desktop_->outer_rect(window_); }

    // Where a companion's outer top-left goes when it loads: 40 twips right of
    // the picker's outer left and 40 twips above its outer bottom, measured from
    // the primary monitor. At 15 twips a pixel, 40 twips are 2 2/3 pixels, so
    // no tie arises to round.
    Point companion_place() const {
        const Rect outer = picker_outer();
        const Rect monitor = desktop_->primary_monitor();
        const double twips = twips_per_pixel();
        return {monitor.x + landing((outer.x - monitor.x) * twips + 40),
                monitor.y + landing((outer.y + outer.height - monitor.y) * twips - 40)};
    }

    void click(Point picker_client_point) { desktop_->click(on_root(picker_client_point)); }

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
        EXPECT_EQ(outer.width, kCompanionWidth * scale_);
        EXPECT_EQ(outer.height, kCompanionHeight * scale_);
    }

    void expect_kept_above(::Window window) {
        std::vector<std::string> states;
        EXPECT_TRUE(wait_until([&] {
            states = desktop_->atom_names(window, "_NET_WM_STATE");
            return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
        })) << "_NET_WM_STATE holds " << ::testing::PrintToString(states);
    }

    // Whether the windows stand in this order, bottom to top, among the window
    // manager's clients, whatever stands between them.
    bool stacked(const std::vector<::Window>& bottom_to_top) const {
        const std::vector<::Window> stacking = desktop_->client_stacking();
        auto at = stacking.begin();
        for (::Window window : bottom_to_top) {
            at = std::find(at, stacking.end(), window);
            if (at == stacking.end()) return false;
        }
        return true;
    }

    std::string describe_stacking() const {
        std::string captions;
        for (::Window window : desktop_->client_stacking())
            captions += " \"" + desktop_->text_property(window, "WM_NAME").value_or("") + "\"";
        return "the window manager stacks, bottom to top:" + captions;
    }

    // A normal window raised and focused over the magnifier at its place stays below it.
    void expect_above_a_focused_window(::Window magnifier, Point place) {
        ASSERT_NO_THROW(focus_ = std::make_unique<FocusWindow>(*desktop_, Rect{place.x - 30, place.y - 10, 200, 120}));
        ASSERT_TRUE(wait_until([&] {
            focus_->take_focus();
            return focus_->has_focus();
        })) << "could not focus the test's own window";
        ASSERT_TRUE(wait_until([&] { return desktop_->read({place.x - 20, place.y + 40, 1, 1}).pixels[0] == kWhite; }))
            << "the test's window is not on the screen beside the magnifier";
        // Covered, they would show the test's white window for good. Under
        // load KWin showed the magnifier black for a moment after the focus
        // changed, so the checks wait for what they expect.
        Capture box;
        EXPECT_TRUE(wait_until([&] {
            box = picture_box_top(magnifier);
            return all_black(box);
        })) << "the top of the picture box's border is covered: " << describe(box);
        const Point origin = desktop_->origin_on_root(magnifier);
        Rgb face;
        EXPECT_TRUE(wait_until([&] {
            face = desktop_->read({origin.x + 4, origin.y + 40, 1, 1}).pixels[0];
            return face == kButtonFace;
        })) << "the magnifier's face is covered: it shows " << face;
    }

    // The top row of the magnifier's picture box border as the screen shows it:
    // all black where nothing covers it.
    Capture picture_box_top(::Window magnifier) const {
        const Point origin = desktop_->origin_on_root(magnifier);
        return desktop_->read({origin.x + kZoomBox.x, origin.y + kZoomBox.y, kZoomBox.width, 1});
    }
    static bool all_black(const Capture& capture) {
        return capture.count([](const Rgb& c) { return c == kBlack; }) == capture.pixels.size();
    }

    // Clicks the strip's controls in turn, each click showing or hiding the
    // magnifier: shown, it must pass check_shown; hidden, it stays hidden.
    void toggle_with_each_strip_control(const std::function<void(::Window)>& check_shown) {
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
                ASSERT_NO_FATAL_FAILURE(check_shown(magnifier));
            } else {
                ASSERT_TRUE(wait_until([&] { return hidden(magnifier); })) << "not hidden";
                ASSERT_NO_FATAL_FAILURE(expect_stays_hidden(magnifier));
            }
        }
    }

    // Unmapped, and let go by the window manager, which may take a moment to
    // see the window withdrawn (mutter).
    bool hidden(::Window window) const {
        const std::optional<long> managed = desktop_->wm_state(window);
        return desktop_->map_state(window) == IsUnmapped && (!managed || *managed == WithdrawnState);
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
        // More than the 11x5 source pixels the picture enlarges at each scale.
        const Patch patch{7 * scale_, 4 * scale_};
        ASSERT_NO_FATAL_FAILURE(paint(patch.blocks(*desktop_, pointer)));
        expect_magnifier_shows(magnifier, pointer,
                               [&](int x, int y) { return patch.colour(x - pointer.x, y - pointer.y); });
    }

    // Rests the pointer there and compares every pixel of the picture box,
    // border included, with what the magnifier must draw of a screen whose
    // pixels `shows` gives.
    void expect_magnifier_shows(::Window magnifier, Point pointer, const std::function<Rgb(int, int)>& shows) {
        desktop_->move_pointer(pointer);
        expect_magnifier_picture(magnifier, pointer, shows);
    }

    // The same with the pointer where it is, at that point.
    void expect_magnifier_picture(::Window magnifier, Point pointer, const std::function<Rgb(int, int)>& shows) {
        // The screen as the magnifier reads it: off the root is black.
        const auto screen = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= desktop_->width() || y >= desktop_->height()) return kBlack;
            return shows(x, y);
        };
        const int border = scale_;
        const Rect box{kZoomBox.x * scale_, kZoomBox.y * scale_, kZoomBox.width * scale_, kZoomBox.height * scale_};
        const ZoomPicture picture(box.width - 2 * border, box.height - 2 * border);
        Capture expected{box.width, box.height, {}};
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                const bool on_border = x < border || y < border || x >= box.width - border || y >= box.height - border;
                expected.pixels.push_back(on_border ? kBlack : picture.at(x - border, y - border, pointer, screen));
            }

        const Point origin = desktop_->origin_on_root(magnifier);
        const Rect on_root{origin.x + box.x, origin.y + box.y, box.width, box.height};
        Capture shown;
        const bool drawn = wait_until([&] {
            shown = desktop_->read(on_root);
            return shown.pixels == expected.pixels;
        });
        if (drawn) return;
        std::ostringstream differences;
        std::size_t count = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                if (shown.at(x, y) == expected.at(x, y)) continue;
                if (++count <= 8)
                    differences << "\n  picture pixel " << x - border << "," << y - border << ": " << shown.at(x, y)
                                << ", expected " << expected.at(x, y);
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
        expect_at(window, companion_place());

        ASSERT_NO_FATAL_FAILURE(close_through_window_manager(companion, window));
        ASSERT_NO_FATAL_FAILURE(move_picker(kMovedPicker));
        click(companion.toggles.back());
        ASSERT_NO_FATAL_FAILURE(expect_shown(companion, window));
        expect_at(window, companion_place());
    }

    // Shown, then the picker moved: the companion stays where it was, shown or
    // hidden and shown again.
    void expect_place_kept_when_picker_moves(const Companion& companion) {
        ::Window window = 0;
        const Point place = companion_place();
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

}  // namespace x11test
