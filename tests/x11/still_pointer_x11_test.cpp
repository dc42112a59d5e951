// The pointer rests while the screen under it changes: the program learns of
// it from the X server (it keeps what it read until told otherwise), so the
// swatch and the magnifier follow each change without a move.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "companion_checks.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

constexpr Point kPointer{300, 200};  // clear of the picker and the magnifier

class Depth24StillPointer : public Companions {
protected:
    void TearDown() override {
        canvas_.reset();
        run_command({"xsetroot", "-def"}, desktop_->name(), 10s);
        Companions::TearDown();
    }

    // The swatch and the magnifier's picture with the pointer still where it is.
    void expect_shown_at_rest(::Window magnifier, const Rgb& under_pointer, const std::function<Rgb(int, int)>& shows) {
        ASSERT_TRUE(wait_until([&] { return swatch_shows(under_pointer); }))
            << "the swatch did not take " << under_pointer << "; it shows " << describe(swatch());
        expect_magnifier_picture(magnifier, kPointer, shows);
    }

    std::unique_ptr<Canvas> canvas_;
};

TEST_F(Depth24StillPointer, SwatchAndMagnifierFollowChangesUnderAStillPointer) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    constexpr Rgb kGreen{0x3C, 0xB4, 0x71};
    ASSERT_EQ(run_command({"xsetroot", "-solid", "#3CB471"}, desktop_->name(), 10s).exit_status, 0);
    desktop_->move_pointer(kPointer);
    ASSERT_NO_FATAL_FAILURE(expect_shown_at_rest(magnifier, kGreen, [&](int, int) { return kGreen; }));

    SCOPED_TRACE("the root's colour changes");
    ASSERT_EQ(run_command({"xsetroot", "-solid", "#123456"}, desktop_->name(), 10s).exit_status, 0);
    expect_shown_at_rest(magnifier, kNavy, [](int, int) { return kNavy; });

    SCOPED_TRACE("a window maps under the pointer");
    const Rect canvas{kPointer.x - 30, kPointer.y - 20, 61, 41};
    ASSERT_NO_THROW(canvas_ = std::make_unique<Canvas>(*desktop_, canvas, desktop_->pixel_of(kRed)));
    expect_shown_at_rest(magnifier, kRed, [&](int x, int y) { return canvas.contains({x, y}) ? kRed : kNavy; });

    SCOPED_TRACE("the window redraws a few pixels, the pointer's among them");
    const Rect drawn{kPointer.x - 1, kPointer.y, 3, 2};
    ASSERT_NO_THROW(canvas_->draw(drawn, desktop_->pixel_of(kWhite)));
    expect_shown_at_rest(magnifier, kWhite, [&](int x, int y) { return drawn.contains({x, y}) ? kWhite : kRed; });

    SCOPED_TRACE("Space, the pointer still");
    tap_key(*desktop_, XK_space);
    expect_clipboard("FFFFFF");
    expect_text_box_shows_copy_of(kWhite);
}

// How often any of the program's threads has been switched in: its wake-ups.
long wakeups_of(pid_t pid) {
    long sum = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) sum += std::stol(line.substr(line.find(':') + 1));
    }
    return sum;
}

// Its own windows repaint where the pointer rests: the readouts under it, the
// magnifier looking at itself. Neither may keep it awake: once what it shows
// has settled, it sleeps. A program that kept itself awake never leaves a
// second without a wake-up.
TEST_F(Depth24StillPointer, ItsOwnRepaintsUnderTheRestingPointerDoNotKeepItAwake) {
    click(kStripLabel);
    ::Window magnifier = 0;
    ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
    const Point magnifier_origin = desktop_->origin_on_root(magnifier);
    const struct {
        const char* name;
        Point at;
    } rests[] = {
        {"the hex readout", on_root(kHexValue.centre())},
        {"the swatch", on_root(kSwatchInside.centre())},
        {"the magnifier's picture",
         {magnifier_origin.x + kZoomBox.x + 40, magnifier_origin.y + kZoomBox.y + 20}},
    };
    for (const auto& rest : rests) {
        SCOPED_TRACE(std::string("pointer resting on ") + rest.name);
        desktop_->move_pointer(rest.at);
        auto since = Clock::now();
        long wakeups = wakeups_of(program_->pid());
        EXPECT_TRUE(wait_until([&] {
            if (const long now = wakeups_of(program_->pid()); now != wakeups) {
                wakeups = now;
                since = Clock::now();
            }
            return Clock::now() - since >= 1s;
        }, 20s)) << "still waking up, " << wakeups << " times so far";
    }
}

}  // namespace
