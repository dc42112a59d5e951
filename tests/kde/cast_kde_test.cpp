// The screen cast through KDE's own portal backend, restored from the grant
// session.sh put in the permission store: KDE's share dialog cannot load
// here, so a cast that starts started without one. KWin's virtual monitor
// sends no pictures through a cast, only the cursor: the position readout
// follows the pointer, the colour readouts show the unreadable pixel.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "kde_fixture.h"

using namespace kde_test;

namespace {

// session.sh's native window: half the monitor, centred.
constexpr Rect kNativeWindow{256, 192, 512, 384};

class KdeCast : public KdePicker {
protected:
    // Whether the permission store lets host programs cast with the token.
    bool granted_in_store(const std::string& token) const {
        const x11test::Output reply = run_command(
            {"env", "DBUS_SESSION_BUS_ADDRESS=" + session().value("DBUS_SESSION_BUS_ADDRESS"), "gdbus", "call",
             "--session", "--dest", "org.freedesktop.impl.portal.PermissionStore", "--object-path",
             "/org/freedesktop/impl/portal/PermissionStore", "--method",
             "org.freedesktop.impl.portal.PermissionStore.GetPermission", "screencast", token, ""},
            session().value("DISPLAY"), 10s);
        return reply.exit_status == 0 && reply.out.find("'yes'") != std::string::npos;
    }

    // The program running, having said nothing in its log (of that suffix).
    void expect_no_message(const std::string& log_suffix) {
        EXPECT_EQ(wayland().viewable_clients("deviv"), std::vector<::Window>{}) << "a message box";
        EXPECT_EQ(read_log(artefact(log_suffix)).find("deviv: "), std::string::npos)
            << "deviv said something; see " << artefact(log_suffix);
        EXPECT_TRUE(program_->running()) << "deviv ended; see " << artefact(log_suffix);
    }
};

// The fixture saw deviv write the token Start gave back to a new file.
TEST_F(KdeCast, TheSeededGrantStartsTheCastWithoutADialogAndTheTokenGivenBackIsKept) {
    const std::string kept = kept_token().value_or("");
    EXPECT_EQ(kept, seeded_token()) << "KDE gives the restored grant's token back";
    EXPECT_TRUE(granted_in_store(kept)) << "the permission store does not grant " << kept;
    expect_no_message("deviv.log");
}

TEST_F(KdeCast, PositionFollowsThePointerOverANativeWindowAndTheDesktopAndColoursAreUnreadable) {
    const std::vector<Point> points{
        {kNativeWindow.x + 44, kNativeWindow.y + 28},      // the native window, clear of the picker
        {kNativeWindow.x + 444, kNativeWindow.y + 348},
        {5, 7},                                            // the empty desktop
        {1018, 20},
        {100, 700},
    };
    const Reference reference = expect_positions_as_on_x11(points);
    ASSERT_FALSE(HasFailure()) << "the positions went wrong; colours and the processor are not checked";
    EXPECT_EQ(settled(kColourRows).pixels, reference.unreadable_colour_rows.pixels)
        << "the colour readouts are not those of an unreadable pixel; see " << artefact("picker.png");

    // Still, it waits for news rather than asking over and over: a busy loop
    // would take far more than this bound of half a processor.
    const long ticks_before = cpu_ticks();
    const auto since = Clock::now();
    std::this_thread::sleep_for(3s);
    const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
    const double busy = static_cast<double>(cpu_ticks() - ticks_before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    EXPECT_LT(busy, seconds / 2) << "deviv took " << busy << " s of processor time in " << seconds
                                 << " s, the pointer still";
    expect_no_message("wayland.deviv.log");
}

}  // namespace
