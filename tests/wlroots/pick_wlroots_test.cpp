// deviv on sway: a pick from launch through a layer-shell overlay and
// screencopy, over a native window showing known colours.
#include "wlroots_fixture.h"

#include <functional>
#include <thread>
#include <utility>

#include "commands.h"

namespace wlroots_test {
namespace {

using WlrootsPick = WlrootsPicker;

// The middle of every block, and gradient pixels at odd places, the corners among them.
std::vector<Point> points_to_pick() {
    std::vector<Point> points;
    for (const wayland_pattern::Block& block : wayland_pattern::kBlocks)
        points.push_back({block.x + block.width / 2 + 1, block.y + block.height / 2 + 1});
    for (Point p : {Point{301, 201}, Point{511, 383}, Point{1, 767}, Point{1023, 1}}) points.push_back(p);
    return points;
}

// The pick runs from the start: the swatch follows the pointer over the
// native window, and Space copies each colour without ending the pick.
TEST_F(WlrootsPick, FollowsThePointerAndSpaceCopiesWhileItGoesOn) {
    for (const Point& p : points_to_pick()) {
        SCOPED_TRACE("pointer at " + print(p));
        ASSERT_NO_FATAL_FAILURE(hover(p));
        ASSERT_NO_FATAL_FAILURE(type_key("space"));
        expect_clipboard(hex_of(pattern_colour(p)));
        expect_text_box_shows_copy_of(pattern_colour(p));
    }
}

// Space held copies each colour the pointer reaches, and stops copying once
// let go; the pick goes on throughout.
TEST_F(WlrootsPick, SpaceHeldCopiesAsThePointerMoves) {
    const std::vector<Point> points = points_to_pick();
    ASSERT_NO_FATAL_FAILURE(hover(points[0]));
    const pid_t held = hold_key("space");
    ASSERT_GT(held, 0) << "wtype did not start";
    struct LetGo {
        pid_t pid;
        void now() { release_key(std::exchange(pid, -1)); }
        ~LetGo() {
            if (pid > 0) now();
        }
    } let_go{held};
    expect_clipboard(hex_of(pattern_colour(points[0])));
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE("pointer at " + print(points[i]));
        desktop_->move_pointer(points[i]);
        expect_clipboard(hex_of(pattern_colour(points[i])));
    }
    let_go.now();
    // The tick that shows the new colour would have copied it, held.
    ASSERT_NO_FATAL_FAILURE(hover(points[4]));
    expect_clipboard(hex_of(pattern_colour(points[3])));
}

// A native window redraws under the resting pointer: the swatch and Space's
// copy take it without a move.
TEST_F(WlrootsPick, ShowsARedrawUnderAStillPointer) {
    constexpr wayland_pattern::Block kBlock = wayland_pattern::kRedrawn;
    const Point at{kBlock.x + kBlock.width / 2, kBlock.y + kBlock.height / 2};
    ASSERT_NO_FATAL_FAILURE(hover(at));
    ASSERT_TRUE(session().toggle_redrawn_block()) << "the pattern client is not running";
    struct TakenAway {
        ~TakenAway() { wayland_test::Session::current().toggle_redrawn_block(); }
    } taken_away_at_the_end;
    EXPECT_TRUE(wait_until([&] { return swatch_shows(pattern_colour(at, true)); }))
        << "the swatch did not take the redrawn block's colour; it shows " << describe(swatch());
    ASSERT_NO_FATAL_FAILURE(type_key("space"));
    expect_clipboard(hex_of(pattern_colour(at, true)));
}

// The magnifier follows the pick pixel for pixel, within the native window's
// picture and across the output's edges, where the screen ends in black.
TEST_F(WlrootsPick, MagnifierShowsTheScreenPixelForPixel) {
    ASSERT_NO_FATAL_FAILURE(hover({65, 65}));
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    for (const Point& pointer : {Point{200, 600}, Point{62, 88}, Point{0, 600}, Point{700, 0}, Point{1023, 767}}) {
        SCOPED_TRACE("pointer at " + print(pointer));
        expect_magnifier_shows(magnifier, pointer, [](int x, int y) { return pattern_colour({x, y}); });
    }
}

// With the pointer still over a still screen the pick asks for nothing: no
// picture comes (screencopy with damage) and no tick runs, so the program
// rests; a move afterwards is followed at once.
TEST_F(WlrootsPick, RestsOverAStillScreen) {
    ASSERT_NO_FATAL_FAILURE(hover({245, 65}));
    const pid_t pid = program_->pid();
    EXPECT_TRUE(wait_until([&] {
        const long before = wayland_test::voluntary_switches(pid);
        std::this_thread::sleep_for(300ms);
        return wayland_test::voluntary_switches(pid) == before;
    })) << "the program never rests with the pointer still over a still screen";
    ASSERT_NO_FATAL_FAILURE(hover({301, 201}));
}

// How a pick ends, as the pointer driver or wtype does it, and whether it copies.
struct Ending {
    const char* name;
    const char* button;  // or nothing
    const char* key;     // or nothing
    bool copies;
};
constexpr Ending kEndings[] = {
    {"LeftClick", "left", nullptr, true},
    {"RightClick", "right", nullptr, false},
    {"Escape", nullptr, "Escape", false},
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class WlrootsPickEnds : public WlrootsPicker, public ::testing::WithParamInterface<Ending> {};

// The readouts keep the place where the pick ended; a left click copied it
// first, the others copied nothing.
TEST_P(WlrootsPickEnds, KeepingTheLastPlace) {
    const Ending& ending = GetParam();
    const Point at{125, 65};  // pure red
    ASSERT_NO_FATAL_FAILURE(hover(at));
    if (ending.button)
        wayland().click_here(ending.button);
    else
        ASSERT_NO_FATAL_FAILURE(type_key(ending.key));
    if (ending.copies) {
        expect_clipboard("FF0000");
    } else {
        // What it would have copied had it: a copy would come before the end.
        expect_nothing_copied();
    }
    expect_pick_ended_at(at);
}

INSTANTIATE_TEST_SUITE_P(Endings, WlrootsPickEnds, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// deviv --pick starts a pick again once one has ended.
TEST_F(WlrootsPick, PickOptionStartsAnother) {
    const Point red{125, 65};
    ASSERT_NO_FATAL_FAILURE(hover(red));
    ASSERT_NO_FATAL_FAILURE(type_key("Escape"));
    ASSERT_NO_FATAL_FAILURE(expect_pick_ended_at(red));
    ASSERT_EQ(ask_running_picker("--pick"), 0);
    ASSERT_NO_FATAL_FAILURE(hover({185, 65}));  // pure green
}

// The program ended during a pick ends with status 0, and the native window,
// focused, gets the keys: no overlay is left to hold the keyboard.
TEST_F(WlrootsPick, EndDuringAPickLeavesNoOverlay) {
    ASSERT_NO_FATAL_FAILURE(hover({125, 65}));
    // "key CODE pressed|released": a virtual keyboard's first press may come
    // within its enter, unseen.
    const auto keys = [&] {
        std::size_t count = 0;
        for (const std::string& line : session().pattern_keyboard()) count += line.starts_with("key ");
        return count;
    };
    const std::size_t keys_before = keys();
    terminate();
    ASSERT_NO_FATAL_FAILURE(expect_exit_with_status_zero());
    ASSERT_TRUE(sway_command("[title=\"deviv test pattern\"] focus"));
    ASSERT_NO_FATAL_FAILURE(type_key("x"));
    EXPECT_TRUE(wait_until([&] { return keys() > keys_before; })) << "the native window in front never got the key";
}

}  // namespace
}  // namespace wlroots_test
