// Where a pick's overlays let the pointer through to our windows on sway,
// read from trees shaped as sway 1.7's get_tree answers.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/sway/input_holes.h"

namespace {

using sway::Area;
using sway::RegionStep;

// The pid that marks our windows; the tiled window (77) and the other floating ones (99) are not
// ours.
constexpr qint64 kOurs = 4242;

// A floating view: its rect (below its title bar), its window inside, its title bar's height.
std::string view(qint64 pid, bool visible, Area rect, Area window, int title) {
    // Renders an Area as the JSON rect object sway gives.
    const auto box = [](Area a) {
        return R"({"x":)" + std::to_string(a.x) + R"(,"y":)" + std::to_string(a.y) + R"(,"width":)" +
               std::to_string(a.width) + R"(,"height":)" + std::to_string(a.height) + "}";
    };
    // deco_rect sits right above rect with the title's height: rect y 254 and title 25 give a
    // deco_rect at y 229, 25 high. window_rect is relative to rect.
    return R"({"type":"floating_con","pid":)" + std::to_string(pid) + R"(,"visible":)" +
           (visible ? "true" : "false") + R"(,"rect":)" + box(rect) + R"(,"window_rect":)" + box(window) +
           R"(,"deco_rect":)" + box({rect.x, rect.y - title, rect.width, title}) + R"(,"nodes":[]})";
}

// One output's workspace with a tiled window and these floating ones, bottom to top.
std::string tree(const std::vector<std::string>& floating) {
    std::string list;
    for (const std::string& f : floating) list += (list.empty() ? "" : ",") + f;
    // Root, then one output, then one workspace holding a tiled window over the whole 1024 x 768
    // output and the floating views in the order given.
    return R"({"type":"root","nodes":[{"type":"output","name":"HEADLESS-1","nodes":[)"
           R"({"type":"workspace","name":"1","nodes":[{"type":"con","pid":77,"visible":true,)"
           R"("rect":{"x":0,"y":0,"width":1024,"height":768},"nodes":[]}],"floating_nodes":[)" +
           list + "]}]}]}";
}

enum class Floating { picker, hidden_picker, help, other, hidden_other };

std::string floating(Floating f) {
    switch (f) {
        // Its hole is the window alone, without border or title: x 446 + 2 = 448, y 254 + 0, size
        // 129 x 145, which is kPickerHole.
        case Floating::picker: return view(kOurs, true, {446, 254, 133, 147}, {2, 0, 129, 145}, 25);
        case Floating::hidden_picker: return view(kOurs, false, {446, 254, 133, 147}, {2, 0, 129, 145}, 25);
        // No title and a window filling the rect, so its hole equals its rect, kHelpHole.
        case Floating::help: return view(kOurs, true, {451, 396, 129, 73}, {0, 0, 129, 73}, 0);
        case Floating::other: return view(99, true, {500, 300, 200, 100}, {2, 0, 196, 98}, 25);
        case Floating::hidden_other: return view(99, false, {500, 300, 200, 100}, {2, 0, 196, 98}, 25);
    }
    return {};
}

constexpr RegionStep kPickerHole{{448, 254, 129, 145}, true};
constexpr RegionStep kHelpHole{{451, 396, 129, 73}, true};
// The other view's whole frame, title bar included: from y 300 - 25 = 275, 125 high, over its full
// width of 200.
constexpr RegionStep kOtherTakenBack{{500, 275, 200, 125}, false};

// Fixed arrays with counts keep Case a literal type, so kCases can be constexpr.
struct Case {
    const char* name;
    std::array<Floating, 3> floating;  // bottom to top, the first `count`
    std::size_t count;
    std::array<RegionStep, 3> steps;  // the first `step_count`
    std::size_t step_count;
};

// gtest prints a failing parameter by its name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SwayHoles : public ::testing::TestWithParam<Case> {};

TEST_P(SwayHoles, OnlyWhereSwayShowsOurWindows) {
    const Case& c = GetParam();
    std::vector<std::string> views;
    for (std::size_t i = 0; i < c.count; ++i) views.push_back(floating(c.floating[i]));
    // Only the first step_count steps count; the rest of the array is filler.
    const std::vector<RegionStep> expected(c.steps.begin(), c.steps.begin() + static_cast<std::ptrdiff_t>(c.step_count));
    // Expected steps come in stacking order: a hole for each of ours, and a taking back for a
    // visible other view above an earlier hole.
    EXPECT_EQ(sway::input_holes(QByteArray::fromStdString(tree(views)), kOurs), expected);
}

using F = Floating;
// A view below ours or a hidden one adds no step, and with none of ours shown the answer is empty.
constexpr Case kCases[] = {
    {"OursShownInsideBorderAndTitle", {F::picker}, 1, {kPickerHole}, 1},
    {"HiddenBehindAFullscreenWindow", {F::hidden_picker}, 1, {}, 0},
    {"AnotherOneStackedOver", {F::picker, F::other}, 2, {kPickerHole, kOtherTakenBack}, 2},
    {"AnotherOneBelowCostsNothing", {F::other, F::picker}, 2, {kPickerHole}, 1},
    {"AnotherOneHiddenOverIt", {F::picker, F::hidden_other}, 2, {kPickerHole}, 1},
    {"EachOfOursInStackingOrder", {F::picker, F::other, F::help}, 3, {kPickerHole, kOtherTakenBack, kHelpHole}, 3},
    {"NoneOfOurs", {F::other}, 1, {}, 0},
};

// Each instance is named after its case, so names must stay unique and valid as gtest names.
INSTANTIATE_TEST_SUITE_P(Trees, SwayHoles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// An empty answer and a JSON object that is no tree both give no steps.
TEST(SwayHolesOfNoTree, AnswerThatIsNoTreeGivesNoHole) {
    EXPECT_TRUE(sway::input_holes("", kOurs).empty());
    EXPECT_TRUE(sway::input_holes("{\"success\": false}", kOurs).empty());
}

}  // namespace
