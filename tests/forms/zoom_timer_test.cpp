// The magnifier's timer, one tick at a time, on the in-memory desktop.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "magnifier/frmZoom.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/fake/fake_desktop.h"

namespace {

// Input for one timer tick: where the cursor is moved, and whether the form is minimised during
// it.
struct Tick {
    win32::POINT cursor;
    bool minimised = false;
};

class ZoomTimer : public ::testing::Test {
protected:
    fake::Desktop& desktop = fake::desktop();
    frmZoom& f = forms::instance<frmZoom>();

    void SetUp() override {
        // Each test starts from a fresh 1024×768 desktop, because the desktop and the form are
        // shared instances.
        desktop.reset(0, 0, 1024, 768, rgb(9, 9, 9));
        f.Hide();  // a hidden magnifier goes on painting
    }
    void TearDown() override { minimise(false); }

    void minimise(bool on) { f.native().widget->setWindowState(on ? Qt::WindowMinimized : Qt::WindowNoState); }

    // One letter per tick: '.' nothing, 'f' a frame, 'F' a frame and the topmost
    // place renewed.
    std::string run(const std::vector<Tick>& ticks) {
        std::string seen;
        for (const Tick& tick : ticks) {
            minimise(tick.minimised);
            desktop.move_cursor(tick.cursor.x, tick.cursor.y);
            // Counts taken before the tick; a rise after it marks a frame or a topmost renewal.
            const int frames = desktop.rectangle_reads();
            const std::size_t renewals = desktop.window_pos_calls().size();
            f.tmrZoom_Timer();
            const bool framed = desktop.rectangle_reads() > frames;
            const bool renewed = desktop.window_pos_calls().size() > renewals;
            // '!' marks a renewal without a frame; no expected string holds it, so it always fails
            // a comparison.
            seen += renewed ? (framed ? 'F' : '!') : (framed ? 'f' : '.');
        }
        return seen;
    }
};

}  // namespace

TEST_F(ZoomTimer, FramesFollowTheCursorAndAStillCursorEveryFifthTick) {
    const win32::POINT a{10, 10}, b{11, 10}, c{11, 12}, d{300, 200};
    const struct {
        const char* name;
        win32::POINT last;
        std::vector<Tick> ticks;
        std::string expected;
    } rows[] = {
        {"moving on every tick", d, {{a}, {b}, {c}, {a}, {b}, {c}}, "ffffff"},
        {"still", a, {{a}, {a}, {a}, {a}, {a}, {a}, {a}, {a}, {a}, {a}, {a}}, "....F....F."},
        {"still four ticks, moving on the fifth", a, {{a}, {a}, {a}, {a}, {b}, {b}}, "....F."},
        {"minimised ticks neither paint nor count", a,
         {{a}, {b, true}, {c, true}, {d, true}, {a}, {a}, {a}, {a}}, ".......F"},
        {"restored, compared with the place before", a, {{b, true}, {b}}, ".f"},
        {"first tick at the start value", {-100, 0}, {{{-100, 0}}, {{-100, 0}}, {{-100, 0}}, {{-100, 0}}, {{-100, 0}}},
         "....F"},
    };
    // Each row resets the last cursor and the elapsed time, so no row inherits another's state
    // from the shared form.
    for (const auto& row : rows) {
        f.LastCursorX = row.last.x;
        f.LastCursorY = row.last.y;
        f.ElapsedMs = 0;
        EXPECT_EQ(run(row.ticks), row.expected) << row.name;
    }
    // All the frames above were drawn while the form stayed hidden.
    EXPECT_FALSE(f.Visible());
}

TEST_F(ZoomTimer, MinimisedTicksLeaveTheStateAlone) {
    f.LastCursorX = 1;
    f.LastCursorY = 2;
    f.ElapsedMs = 100;
    // One minimised tick at a new place must leave all three fields below as set above.
    run({{{50, 60}, true}});
    EXPECT_EQ(f.WindowState(), 1);
    EXPECT_EQ(f.LastCursorX, 1);
    EXPECT_EQ(f.LastCursorY, 2);
    EXPECT_EQ(f.ElapsedMs, 100);
}

TEST_F(ZoomTimer, RenewalPutsThisWindowOnTopWithoutMovingIt) {
    f.LastCursorX = 5;
    f.LastCursorY = 5;
    f.ElapsedMs = 200;
    // ElapsedMs is preset to 200 and the cursor stays still, so this one tick renews the topmost
    // place, and ElapsedMs returns to 0.
    run({{{5, 5}}});
    ASSERT_EQ(desktop.window_pos_calls().size(), 1u);
    const auto& call = desktop.window_pos_calls()[0];
    EXPECT_EQ(call.hwnd, f.hWnd());
    EXPECT_EQ(call.insert_after, win32::HWND_TOPMOST);
    EXPECT_EQ(call.flags, 0x13u);
    EXPECT_EQ(f.ElapsedMs, 0);
}

TEST_F(ZoomTimer, AFailedCursorReadWorksWithTheCorner) {
    f.LastCursorX = 7;
    f.LastCursorY = 7;
    // The cursor read fails, so the tick uses 0,0, which differs from 7,7, and draws exactly one
    // frame.
    desktop.break_cursor(true);
    f.tmrZoom_Timer();
    EXPECT_EQ(f.LastCursorX, 0);
    EXPECT_EQ(f.LastCursorY, 0);
    EXPECT_EQ(desktop.rectangle_reads(), 1);
}
