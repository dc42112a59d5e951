// The picker window as a test sees it: where its controls are, what the
// swatch and the text box show, what the clipboard holds, and where the window
// must stand on the primary monitor.
#pragma once

#include "picker_fixture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "colours.h"
#include "commands.h"
#include "geometry.h"
#include "waiting.h"

namespace x11test {

inline constexpr int kClientWidth = 129, kClientHeight = 145;

// Parts of the client area, in client pixels: what lies inside the sunken borders.
inline constexpr Rect kSwatchInside{10, 90, 15, 15};
inline constexpr Rect kTextBoxInside{34, 90, 63, 15};
inline constexpr Rect kReadouts{8, 8, 115, 75};  // the frame around position, hex, decimal and RGB
inline constexpr Rect kPositionRow{10, 12, 110, 18};  // "PiXEL: x y" alone
// The readout labels themselves.
inline constexpr Rect kPositionCaption{16, 16, 99, 13};  // under the X and Y values
// The X value's label, right-aligned, less its first four columns: the colon
// of "PiXEL:" beneath reaches into them.
inline constexpr Rect kCursorX{44, 16, 23, 13};
inline constexpr Rect kHexValue{48, 32, 65, 15};
inline constexpr Rect kDecimalValue{48, 48, 65, 15};
inline constexpr Rect kRgbValue{48, 64, 67, 13};

// A different colour for every pixel of a patch around a centre, none of them
// black or grey, so that a pixel read from the wrong place shows.
struct Patch {
    int half_width, half_height;

    Rgb colour(int dx, int dy) const {
        return {static_cast<uint8_t>(0x20 + (dx + half_width) * 0xD0 / (2 * half_width)),
                static_cast<uint8_t>(0x20 + (dy + half_height) * 0xC0 / (2 * half_height)),
                static_cast<uint8_t>((dx + dy) % 2 == 0 ? 0xA5 : 0x5A)};
    }

    // The patch's pixels that lie on the root, to paint.
    std::vector<ColourBlocks::Block> blocks(const Desktop& desktop, Point centre) const {
        std::vector<ColourBlocks::Block> blocks;
        for (int dy = -half_height; dy <= half_height; ++dy)
            for (int dx = -half_width; dx <= half_width; ++dx) {
                const Point at{centre.x + dx, centre.y + dy};
                if (at.x < 0 || at.y < 0 || at.x >= desktop.width() || at.y >= desktop.height()) continue;
                blocks.push_back({{at.x, at.y, 1, 1}, desktop.pixel_of(colour(dx, dy))});
            }
        return blocks;
    }
};

inline constexpr Rgb kNavy{0x12, 0x34, 0x56};
inline constexpr Rgb kRed{0xFF, 0x00, 0x00};
inline constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

// Columns of the capture that hold at least one pixel passing the test.
inline std::size_t columns_with(const Capture& capture, bool (*test)(const Rgb&)) {
    std::set<int> columns;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            if (test(capture.at(x, y))) columns.insert(x);
    return columns.size();
}

class Picker : public PickerFixture {
protected:
    Capture swatch() const { return desktop_->read(on_root(kSwatchInside)); }
    Capture text_box() const { return desktop_->read(on_root(kTextBoxInside)); }

    bool swatch_shows(const Rgb& colour) const {
        const Capture inside = swatch();
        return inside.count([&](const Rgb& c) { return c == colour; }) == inside.pixels.size();
    }

    // The box after a copy: that colour behind dark text spread over many columns.
    bool text_box_shows_copy_of(const Rgb& colour) const {
        const Capture inside = text_box();
        const std::size_t background = inside.count([&](const Rgb& c) { return c == colour; });
        return background * 10 >= inside.pixels.size() * 6 && columns_with(inside, is_dark) >= 15;
    }

    // Rests the pointer on a colour until the program has sampled it, as a user
    // does before pressing Space.
    void hover(const Rect& block, const Rgb& colour) {
        desktop_->move_pointer(block.centre());
        ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }))
            << "the swatch did not take " << colour << " from under the pointer at " << block.centre().x << ","
            << block.centre().y << "; the server has the pointer at " << desktop_->pointer().x << ","
            << desktop_->pointer().y << " and " << describe(desktop_->read(block))
            << " under it; the picker's window itself holds " << describe(desktop_->read_window(window_, kSwatchInside))
            << " there";
    }

    // Returns once the program has run a whole tick that began after the call.
    // The pointer moves one pixel, which keeps its colour, and the coordinates
    // shown in the readouts must change: the screen is repainted only after the
    // tick that read the new position has finished.
    void wait_for_a_later_tick() {
        const Capture before = desktop_->read(on_root(kReadouts));
        const Point at = desktop_->pointer();
        desktop_->move_pointer({at.x + 1, at.y + 1});
        ASSERT_TRUE(wait_until([&] { return desktop_->read(on_root(kReadouts)).pixels != before.pixels; }))
            << "the readouts did not show the pointer's new position";
    }

    // A part of the readouts as the program shows them for the pointer at p.
    // A pixel of a colour of its own lies under p while the pointer rests
    // there: the swatch takes it only from a tick that read p, so whatever
    // the program still had to show of earlier places has been shown by then.
    // Calls take turns with two colours, so that the swatch still showing the
    // last call's never passes for this one's.
    Capture readout_at(Point p, const Rect& client_rect) {
        constexpr Rgb kMarkers[] = {{0x3C, 0xB4, 0x71}, {0xB4, 0x3C, 0x71}};
        const Rgb marker_colour = kMarkers[markers_put_++ % 2];
        const Rect pixel{p.x, p.y, 1, 1};
        ColourBlocks marker(*desktop_, {{pixel, desktop_->pixel_of(marker_colour)}});
        desktop_->move_pointer(p);
        EXPECT_TRUE(wait_until([&] { return swatch_shows(marker_colour); }))
            << "the swatch did not take " << marker_colour << " from under the pointer at " << p.x << "," << p.y;
        return settled(client_rect);
    }
    int markers_put_ = 0;

    // A part of the client area once it has stopped changing.
    Capture settled(const Rect& client_rect) const {
        Capture last = desktop_->read(on_root(client_rect));
        const auto end = Clock::now() + kDeadline;
        for (;;) {
            std::this_thread::sleep_for(30ms);
            Capture now = desktop_->read(on_root(client_rect));
            if (now.pixels == last.pixels || Clock::now() > end) return now;
            last = std::move(now);
        }
    }

    // Every readout, over each block in turn, shows one separate run of inked
    // columns per character: no two neighbouring characters touch. The texts
    // are worked out from the colour under the pointer as read back and from
    // the pointer's place from the primary monitor's origin.
    void expect_legible_readouts(const std::vector<Rect>& blocks, Point primary_origin) {
        for (const Rect& block : blocks) {
            const Point at = block.centre();
            const Rgb colour = desktop_->read({at.x, at.y, 1, 1}).at(0, 0);
            SCOPED_TRACE("pointer at " + std::to_string(at.x) + "," + std::to_string(at.y));
            ASSERT_NO_FATAL_FAILURE(hover(block, colour));
            const std::string x = std::to_string(at.x - primary_origin.x), y = std::to_string(at.y - primary_origin.y);
            const struct {
                Rect label;  // in client pixels
                std::string text;
            } rows[] = {
                // "PiXEL:", the X value, the caption's "x", the Y value.
                {kPositionCaption, "PiXEL:" + x + "x" + y},
                {kHexValue, hex_of(colour)},
                {kDecimalValue, std::to_string(colour.r + colour.g * 256 + colour.b * 65536)},
                {kRgbValue, std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b)},
            };
            for (const auto& row : rows) {
                const Capture label = settled(row.label);
                EXPECT_EQ(ink_runs(label), row.text.size()) << "\"" << row.text << "\": " << describe(label);
            }
        }
    }

    // Runs of neighbouring columns with dark pixels in them.
    static std::size_t ink_runs(const Capture& capture) {
        std::size_t runs = 0;
        bool inked_before = false;
        for (int x = 0; x < capture.width; ++x) {
            bool inked = false;
            for (int y = 0; y < capture.height && !inked; ++y) inked = is_dark(capture.at(x, y));
            if (inked && !inked_before) ++runs;
            inked_before = inked;
        }
        return runs;
    }

    // Waits for the clipboard to hold the text; the failure names what it held.
    void expect_clipboard(const std::string& expected) {
        std::optional<std::string> last;
        const bool held = wait_until([&] {
            last = read_clipboard(desktop_->name());
            return last == expected;
        });
        EXPECT_TRUE(held) << "clipboard: expected \"" << expected << "\", last read "
                          << (last ? "\"" + *last + "\"" : std::string("nothing (no owner or no text)"));
    }

    void expect_text_box_shows_copy_of(const Rgb& colour) {
        EXPECT_TRUE(wait_until([&] { return text_box_shows_copy_of(colour); }))
            << "the text box does not show dark text on " << colour << "; it holds " << describe(text_box());
    }

    // Space typed while another window holds the focus, the pointer over navy
    // and then red blocks: that window gets each Space, and another client
    // pastes the code of the colour under the pointer.
    void expect_space_in_a_focused_window_copies(const std::vector<Rect>& two_blocks, const Rect& focus_rect) {
        struct Step {
            Rgb colour;
            std::string hex;
        };
        const Step steps[] = {{kNavy, "123456"}, {kRed, "FF0000"}};
        std::vector<ColourBlocks::Block> blocks;
        for (std::size_t i = 0; i < std::size(steps); ++i)
            blocks.push_back({two_blocks.at(i), desktop_->pixel_of(steps[i].colour)});
        ASSERT_NO_FATAL_FAILURE(paint(blocks));

        ASSERT_NO_THROW(focus_ = std::make_unique<FocusWindow>(*desktop_, focus_rect));
        ASSERT_TRUE(wait_until([&] {
            focus_->take_focus();
            return focus_->has_focus();
        })) << "could not focus the test's own window";
        focus_->key_presses();  // nothing typed yet; drop anything stray
        const unsigned space = desktop_->keycode_of(XK_space);

        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(::testing::Message() << "Space over " << steps[i].colour);
            ASSERT_NO_FATAL_FAILURE(hover(blocks[i].rect, steps[i].colour));
            tap_key(*desktop_, XK_space);

            std::vector<unsigned> presses;
            EXPECT_TRUE(wait_until([&] {
                for (unsigned keycode : focus_->key_presses()) presses.push_back(keycode);
                return !presses.empty();
            })) << "the focused window never got the key press";
            EXPECT_EQ(presses, std::vector<unsigned>{space});

            expect_clipboard(steps[i].hex);
            expect_text_box_shows_copy_of(steps[i].colour);
            EXPECT_TRUE(focus_->has_focus()) << "the picker took the focus";
        }
    }

    // Space never pressed: the text box stays empty and white, but for a text
    // cursor one column wide at most, and nobody owns the clipboard.
    void expect_nothing_copied() {
        const Capture box = text_box();
        EXPECT_GE(box.count([](const Rgb& c) { return c == kWhite; }), box.pixels.size() - box.height);
        EXPECT_LE(columns_with(box, [](const Rgb& c) { return !(c == kWhite); }), 1u);
        const Atom clipboard = XInternAtom(desktop_->display(), "CLIPBOARD", False);
        EXPECT_EQ(XGetSelectionOwner(desktop_->display(), clipboard), static_cast<::Window>(None))
            << "someone owns the clipboard though Space was never pressed";
    }

    // The picker's caption, and a client area of the one size the window
    // manager is told it may have.
    void expect_caption_and_fixed_client_size() {
        EXPECT_EQ(desktop_->text_property(window_, "WM_NAME"), kPickerCaption);
        EXPECT_EQ(desktop_->text_property(window_, "_NET_WM_NAME"), kPickerCaption);

        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(desktop_->display(), window_, &attributes));
        EXPECT_EQ(attributes.width, kClientWidth);
        EXPECT_EQ(attributes.height, kClientHeight);

        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(desktop_->display(), window_, &hints, &supplied));
        ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(hints.min_width, kClientWidth);
        EXPECT_EQ(hints.min_height, kClientHeight);
        EXPECT_EQ(hints.max_width, kClientWidth);
        EXPECT_EQ(hints.max_height, kClientHeight);
    }

    // The margins around the frames and between the rows hold nothing but the
    // window's own colour: a glyph drawn out of place would land there.
    void expect_plain_margins() {
        const Rect margins[] = {
            {0, 0, 8, kClientHeight},                  // left of everything
            {123, 0, kClientWidth - 123, kClientHeight},  // right of everything
            {0, 0, kClientWidth, 8},                   // above the readouts
            {0, 83, kClientWidth, 5},                  // between the readouts and the swatch row
            {0, 107, kClientWidth, 11},                // between that row and the strip's edge
            {0, 137, kClientWidth, kClientHeight - 137},  // below the strip
        };
        // The window's colour, once it has painted: no margin is black.
        const auto plain = [&](const Rect& margin) {
            const Capture capture = desktop_->read(on_root(margin));
            const Rgb face = desktop_->read(on_root({0, 0, 1, 1})).pixels.front();
            return !(face == Rgb{0, 0, 0}) && capture.count([&](const Rgb& c) { return c == face; }) == capture.pixels.size();
        };
        for (const Rect& margin : margins)
            EXPECT_TRUE(wait_until([&] { return plain(margin); }))
                << "margin at " << margin.x << "," << margin.y << " " << margin.width << "x" << margin.height
                << " holds " << describe(desktop_->read(on_root(margin)));
    }

    // The outer rectangle (client plus frame) sits centred across the primary
    // monitor with its middle at 42.5% of the monitor's height.
    void expect_placed_on_primary_monitor(bool framed) {
        const Rect monitor = desktop_->primary_monitor();
        const double twips = twips_per_pixel();
        Margins frame;
        Point client, expected;
        const bool settled = wait_until([&] {
            const std::optional<Margins> extents = desktop_->frame_extents(window_);
            if (framed && !extents) return false;
            frame = extents.value_or(Margins{});
            const double outer_width = kClientWidth * scale_ + frame.left + frame.right;
            const double outer_height = kClientHeight * scale_ + frame.top + frame.bottom;
            const double outer_top = monitor.height * twips * 0.85 / 2 - outer_height * twips / 2;
            const double outer_left = monitor.width * twips / 2 - outer_width * twips / 2;
            // The outer edge on a whole device pixel, then the frame's whole
            // pixels, then the nearest unscaled pixel for the client.
            const auto client_at = [&](double outer_twips, int frame_pixels) {
                const double outer = std::nearbyint(outer_twips / twips);
                return scale_ * static_cast<int>(std::nearbyint((outer + frame_pixels) / scale_));
            };
            expected = {monitor.x + client_at(outer_left, frame.left), monitor.y + client_at(outer_top, frame.top)};
            client = client_origin();
            return client.x == expected.x && client.y == expected.y;
        });
        EXPECT_TRUE(settled) << "frame extents left " << frame.left << " right " << frame.right << " top "
                             << frame.top << " bottom " << frame.bottom << " on a " << monitor.width << "x"
                             << monitor.height << " monitor at " << monitor.x << "," << monitor.y;
        EXPECT_EQ(client.x, expected.x) << "client origin x";
        EXPECT_EQ(client.y, expected.y) << "client origin y";
    }
};

}  // namespace x11test
