// The built picker on a headless Wayland desktop of two monitors of different
// scales (session.sh --scaled): a 1920x1200 primary, scaled, with a 1024x768
// one at scale 1 right of it, in GNOME's default layout (scale 2, the layout
// in device pixels) and in its logical one (scale 1.5, the layout in logical
// pixels, where a monitor's layout size is not its pictures' size). Each
// monitor shows its own device pixels (test_pattern.h's device_rgb), and the
// same cases run on both desktops.
//
// Coordinates, by the README's rule: the layout enlarged by the largest scale
// from the primary's top-left; in both layouts here the right monitor's first
// device pixel is at x 1920.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include "wayland_fixture.h"

using namespace wayland_test;

namespace {

struct Monitor {
    Point origin;       // its top-left device pixel on the program's coordinates
    int width, height;  // in device pixels
};
constexpr Monitor kMonitors[] = {{{0, 0}, 1920, 1200}, {{1920, 0}, 1024, 768}};

struct DevicePixel {
    int monitor, x, y;
};

Rgb colour_of(const DevicePixel& p) {
    const uint32_t rgb = wayland_pattern::device_rgb(p.monitor, p.x, p.y);
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

std::string print(const DevicePixel& p) {
    return "monitor " + std::to_string(p.monitor) + "'s device pixel " + std::to_string(p.x) + "," + std::to_string(p.y);
}

class WaylandScaledMonitors : public WaylandPicker {
protected:
    // Rests the pointer's hot spot on that device pixel until the swatch shows its colour.
    void hover(const DevicePixel& p, Clock::duration deadline = kDeadline) {
        wayland().move_to_device_pixel(p.monitor, p.x, p.y);
        const Rgb colour = colour_of(p);
        ASSERT_TRUE(wait_until([&] { return swatch_shows(colour); }, deadline))
            << "the swatch did not take " << colour << " from under the pointer at " << print(p) << "; it shows "
            << describe(swatch()) << "; see " << artefact("deviv.log");
    }

    // The other cases find the desktop as it started, however one ends that
    // laid it out anew.
    void TearDown() override {
        if (relaid_) {
            EXPECT_TRUE(laid_out(session().layout(), start_primary_)) << "the first layout did not come back";
        }
        WaylandPicker::TearDown();
    }

    // Lays the monitors out anew, and waits until Xwayland shows the primary so.
    bool laid_out(const std::string& monitors, Rect primary) {
        wayland().lay_out(monitors);
        return wait_until([&] {
            const Rect shown = desktop_->primary_monitor();
            return shown.x == primary.x && shown.y == primary.y && shown.width == primary.width &&
                   shown.height == primary.height;
        });
    }

    bool relaid_ = false;
    Rect start_primary_{};

    // The screen as the program's coordinates name it: black where no monitor is.
    static Rgb shown_at(int x, int y) {
        for (int i = 0; i < 2; ++i) {
            const Monitor& m = kMonitors[i];
            if (x >= m.origin.x && y >= m.origin.y && x < m.origin.x + m.width && y < m.origin.y + m.height)
                return colour_of({i, x - m.origin.x, y - m.origin.y});
        }
        return kBlack;
    }
};

TEST_F(WaylandScaledMonitors, TheSwatchShowsTheDevicePixelUnderTheHotSpotOnEachMonitor) {
    const DevicePixel pixels[] = {
        {0, 5, 7},        {0, 1501, 1101},  // odd device pixels of the scaled monitor, away from the picker,
        {0, 1919, 1199},                   // its last,
        {1, 0, 0},        {1, 511, 383},    // and the unscaled monitor's, right of it
        {1, 1023, 767},
    };
    ASSERT_NO_FATAL_FAILURE(hover(pixels[0], 20s));  // the cast's first picture may take a while
    for (const DevicePixel& p : pixels) {
        SCOPED_TRACE(print(p));
        ASSERT_NO_FATAL_FAILURE(hover(p));
    }
}

// Each side's own device pixels, one coordinate apart: neither monitor's
// picture over the other's, no pixel twice, none left out.
TEST_F(WaylandScaledMonitors, TheMagnifierAcrossTheEdgeShowsEachSidesDevicePixels) {
    ASSERT_NO_FATAL_FAILURE(hover(DevicePixel{0, 5, 7}, 20s));
    const ::Window magnifier = open_magnifier();
    ASSERT_NE(magnifier, 0u);
    const DevicePixel pointers[] = {{0, 1917, 301}, {1, 2, 300}};
    for (const DevicePixel& p : pointers) {
        SCOPED_TRACE("pointer at " + print(p));
        ASSERT_NO_FATAL_FAILURE(hover(p));
        const Monitor& m = kMonitors[p.monitor];
        expect_magnifier_picture(magnifier, {m.origin.x + p.x, m.origin.y + p.y}, shown_at);
    }
}

// The scaled monitor set to scale 1, which on the logical layout makes it
// larger there, and the other one moved down and made primary. Coordinates
// are then the ones X11 shows. (The monitors keep their order from the left,
// which keeps mutter from swapping the pattern client's windows.)
constexpr char kMoved[] = "Meta-0:1:0:0 Meta-1:1:1920:100:primary";
constexpr Rect kMovedPrimary{1920, 100, 1024, 768};

// mutter ends every cast when the monitors are laid out anew: the program
// asks again with the kept permission, and goes on with the new layout. Run
// on GNOME's default layout only (on the logical one mutter moves the pattern
// client's window of one monitor onto the other), each case on a desktop of
// its own: the pattern windows do not come back to their places. Only the
// left monitor's pixels are hovered: mutter leaves the right one's window
// elsewhere.
class WaylandScaledMonitorsRelaid : public WaylandScaledMonitors {
protected:
    // Lays the monitors out as kMoved.
    void relay_out() {
        asked_ = session().grants().size();
        start_primary_ = desktop_->primary_monitor();
        relaid_ = true;
        ASSERT_TRUE(laid_out(kMoved, kMovedPrimary)) << "mutter did not take " << kMoved;
    }

    // The readouts follow the left monitor's pixels, read through a cast asked
    // for once more, with the kept permission.
    void expect_read_again(const std::vector<DevicePixel>& pixels) {
        for (const DevicePixel& p : pixels) {
            SCOPED_TRACE(print(p));
            ASSERT_NO_FATAL_FAILURE(hover(p, 20s));  // a new cast's first picture may take a while
        }
        const std::vector<std::string> grants = session().grants();
        EXPECT_EQ(grants.size(), asked_ + 1) << "asked again other than once";
        EXPECT_EQ(grants.back(), "restored") << "asked again without the kept permission";
    }

    std::size_t asked_ = 0;
};

TEST_F(WaylandScaledMonitorsRelaid, MonitorsMovedAndRescaledWhileTheCastRunsShiftNoCoordinate) {
    ASSERT_NO_FATAL_FAILURE(hover(DevicePixel{0, 5, 7}, 20s));
    ASSERT_NO_FATAL_FAILURE(relay_out());

    // Points on the monitor that stayed, now left of and above the primary,
    // and where the readout puts them.
    const std::vector<Point> points{{kMovedPrimary.x - 12, 300}, {3, 150}};
    const std::vector<DevicePixel> pixels{{0, 1908, 300}, {0, 3, 150}};
    std::vector<Capture> rows;
    for (const DevicePixel& p : pixels) {
        ASSERT_NO_FATAL_FAILURE(expect_read_again({p}));
        rows.push_back(settled(kPositionRow));
    }

    // As the program reading X11 shows those points.
    const Reference reference = reference_readouts(points);
    ASSERT_FALSE(HasFailure()) << "no reference to compare with";
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(rows[i].pixels == reference.position_rows[i].pixels)
            << "at " << print(points[i]) << " the position readout differs from the one shown on X11";
}

// The order mutter's news may take on a loaded machine: the cast's end first,
// Xwayland's new layout after it.
TEST_F(WaylandScaledMonitorsRelaid, ACastEndedJustBeforeXwaylandShowsTheNewLayoutIsAskedForAgain) {
    ASSERT_NO_FATAL_FAILURE(hover(DevicePixel{0, 5, 7}, 20s));
    const std::optional<int> stopped = session().stop_casts();
    ASSERT_TRUE(stopped) << "the portal backend did not answer";
    ASSERT_GE(*stopped, 1) << "no screen cast was running";
    ASSERT_NO_FATAL_FAILURE(relay_out());
    expect_read_again({{0, 1908, 300}, {0, 3, 150}});
}

}  // namespace
