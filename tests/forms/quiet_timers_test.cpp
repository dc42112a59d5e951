// The picker's timer on the in-memory desktop, which tells of changes only
// when the test says so: with nothing new its ticks stop, and a change brings
// them back at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "picker/frmMain.h"
#include "platform/win32/fake/fake_desktop.h"

namespace {

constexpr DevivRef kNavy = rgb(0x12, 0x34, 0x56);
constexpr DevivRef kRed = rgb(255, 0, 0);

class QuietTimers : public ::testing::Test {
protected:
    frmMain& f = forms::instance<frmMain>();
    fake::Desktop& desktop = fake::desktop();

    void SetUp() override {
        desktop.reset(0, 0, 1024, 768, kNavy);
        desktop.move_cursor(100, 100);
    }
    void TearDown() override { desktop.hold_space(false); }

    // Runs the event loop until the condition holds; false after 20 s.
    static bool run_until(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 20000) return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    // Runs the event loop until no tick has read the screen for a whole
    // second: the timers have stopped. A timer that kept ticking, every
    // frame, never leaves such a gap.
    bool run_until_quiet() {
        QElapsedTimer since_read;
        since_read.start();
        int reads = desktop.pixel_reads();
        return run_until([&] {
            if (desktop.pixel_reads() != reads) {
                reads = desktop.pixel_reads();
                since_read.restart();
            }
            return since_read.elapsed() >= 1000;
        });
    }
};

}  // namespace

TEST_F(QuietTimers, WithNothingNewTheTicksStopAndAChangeBringsThemBackAtOnce) {
    ASSERT_TRUE(run_until_quiet()) << "the picker's timer goes on ticking over a screen that does not change";

    // The screen changes under the still cursor, and says so.
    desktop.fill(100, 100, 1, 1, kRed);
    const int reads = desktop.pixel_reads();
    desktop.tell_change();
    ASSERT_TRUE(run_until([&] { return f.lblHexValue.Caption() == "FF0000"; }))
        << "no tick showed the change; the readout holds " << f.lblHexValue.Caption();
    EXPECT_GT(desktop.pixel_reads(), reads);

    EXPECT_TRUE(run_until_quiet()) << "the ticks did not stop again";
}

TEST_F(QuietTimers, HeldSpaceKeepsTheTicksGoingWithNothingElseNew) {
    ASSERT_TRUE(run_until_quiet());
    desktop.hold_space(true);
    desktop.tell_change();
    // Far more ticks than the quiet after a change allows (a quarter second of them).
    const int reads = desktop.pixel_reads();
    EXPECT_TRUE(run_until([&] { return desktop.pixel_reads() > reads + 100; }))
        << "the ticks stopped while Space was held";

    desktop.hold_space(false);
    EXPECT_TRUE(run_until_quiet()) << "the ticks did not stop once Space was let go";
}
