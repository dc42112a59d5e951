// The magnifier and help windows: where they load, the toggles that show and
// hide them, and loading again after the window manager closed one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "help/frmHelp.h"
#include "magnifier/frmZoom.h"
#include "picker/frmMain.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/fake/fake_desktop.h"

using forms::SingleInstance;

namespace {

QWidget& widget_of(const forms::Control& control) { return *control.native().widget; }

// The left button down and up again, at the given point of the control. The
// second click of a quick pair comes down as a double click.
void click(const forms::Control& control, QPoint release_at = {5, 5},
           QEvent::Type press_type = QEvent::MouseButtonPress) {
    QWidget& widget = widget_of(control);
    QMouseEvent press(press_type, QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(release_at), widget.mapToGlobal(QPointF(release_at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

class Companions : public ::testing::Test {
protected:
    frmMain& picker = forms::instance<frmMain>();

    void SetUp() override {
        fake::desktop().reset(0, 0, 1024, 768);
        SingleInstance<frmZoom>::unload();
        SingleInstance<frmHelp>::unload();
        move_picker(3000, 2000);
    }
    void move_picker(forms::Twips left, forms::Twips top) {
        picker.Left(left);
        picker.Top(top);
    }
    // Where a companion loaded now must go, in pixels: 40 twips in from the
    // picker's outer left edge and up from its outer bottom edge.
    QPoint docked() const {
        return {forms::pixels_from_twips(picker.Left() + 40),
                forms::pixels_from_twips(picker.Top() + picker.Height() - 40)};
    }
};

}  // namespace

TEST_F(Companions, BothLoadDockedUnderThePicker) {
    // 3040 twips is 202.67 pixels: a window stands on whole pixels, the nearest.
    const QPoint expected = docked();
    EXPECT_EQ(expected.x(), 203);
    frmZoom& zoom = forms::instance<frmZoom>();
    frmHelp& help = forms::instance<frmHelp>();
    EXPECT_EQ(widget_of(zoom).pos(), expected);
    EXPECT_EQ(widget_of(help).pos(), expected);
    EXPECT_FALSE(zoom.Visible());
    EXPECT_FALSE(help.Visible());
    EXPECT_EQ(widget_of(zoom).size(), QSize(129, 73));
    EXPECT_EQ(widget_of(help).size(), QSize(129, 73));

    // The magnifier is ready before its first tick, and has asked to stay on top.
    EXPECT_EQ(zoom.ZoomFactor, 10.0f);
    EXPECT_EQ(zoom.LastCursorX, -100);
    EXPECT_EQ(zoom.LastCursorY, 0);
    ASSERT_EQ(fake::desktop().window_pos_calls().size(), 1u);
    EXPECT_EQ(fake::desktop().window_pos_calls()[0].hwnd, zoom.hWnd());
    EXPECT_EQ(fake::desktop().window_pos_calls()[0].insert_after, win32::HWND_TOPMOST);
    EXPECT_EQ(fake::desktop().window_pos_calls()[0].flags, 0x13u);
}

TEST_F(Companions, APickerLeftOfAndAboveThePrimaryMonitorGivesNegativePlaces) {
    move_picker(-3000, -1500);
    // (-3000 + 40) / 15 = -197.3 and (-1500 + 2175 - 40) / 15 = 42.3 pixels.
    ASSERT_EQ(picker.Height(), 2175);
    const QPoint expected = docked();
    EXPECT_EQ(expected, QPoint(-197, 42));
    EXPECT_EQ(widget_of(forms::instance<frmHelp>()).pos(), expected);
}

TEST_F(Companions, ClicksToggleTheirOwnWindow) {
    frmZoom& zoom = forms::instance<frmZoom>();
    frmHelp& help = forms::instance<frmHelp>();
    const struct { const char* name; const forms::Control& control; bool zoom_shown, help_shown; } rows[] = {
        {"the glass shows the magnifier", picker.imgMagnify, true, false},
        {"the label hides it", picker.lblMagnify, false, false},
        {"the caret shows it", picker.imgCaret, true, false},
        {"? shows the help too", picker.lblHelp, true, true},
        {"the glass hides only the magnifier", picker.imgMagnify, false, true},
        {"? hides the help", picker.lblHelp, false, false},
    };
    for (const auto& row : rows) {
        click(row.control);
        EXPECT_EQ(zoom.Visible(), row.zoom_shown) << row.name;
        EXPECT_EQ(help.Visible(), row.help_shown) << row.name;
    }
    // Let go outside the control: no click.
    click(picker.lblHelp, {-20, -20});
    EXPECT_FALSE(help.Visible());
}

TEST_F(Companions, EachClickOfAQuickPairToggles) {
    click(picker.lblMagnify);
    click(picker.lblMagnify, {5, 5}, QEvent::MouseButtonDblClick);
    EXPECT_FALSE(forms::instance<frmZoom>().Visible());
    click(picker.lblHelp);
    click(picker.lblHelp, {5, 5}, QEvent::MouseButtonDblClick);
    EXPECT_FALSE(forms::instance<frmHelp>().Visible());
}

TEST_F(Companions, TheFirstClickLoadsAndShows) {
    EXPECT_FALSE(SingleInstance<frmZoom>::loaded());
    click(picker.imgCaret);
    ASSERT_TRUE(SingleInstance<frmZoom>::loaded());
    EXPECT_TRUE(forms::instance<frmZoom>().Visible());
    EXPECT_EQ(widget_of(forms::instance<frmZoom>()).pos(), docked());
}

TEST_F(Companions, HiddenAndShownAgainTheyStayWhereTheyLoaded) {
    const QPoint first = docked();
    picker.lblHelp_Click();
    picker.imgMagnify_Click();
    move_picker(6000, 3000);
    for (int i = 0; i < 2; ++i) {
        picker.lblHelp_Click();
        picker.imgMagnify_Click();
    }
    EXPECT_TRUE(forms::instance<frmHelp>().Visible());
    EXPECT_EQ(widget_of(forms::instance<frmHelp>()).pos(), first);
    EXPECT_EQ(widget_of(forms::instance<frmZoom>()).pos(), first);
}

TEST_F(Companions, ClosedByTheWindowManagerTheyLoadAgainUnderTheMovedPicker) {
    picker.imgMagnify_Click();
    picker.lblHelp_Click();
    move_picker(6000, 3000);
    widget_of(forms::instance<frmZoom>()).close();
    widget_of(forms::instance<frmHelp>()).close();
    QApplication::processEvents();  // unloading waits for the close to be handled
    EXPECT_FALSE(SingleInstance<frmZoom>::loaded());
    EXPECT_FALSE(SingleInstance<frmHelp>::loaded());
    EXPECT_TRUE(SingleInstance<frmMain>::loaded());

    picker.lblMagnify_Click();
    picker.lblHelp_Click();
    EXPECT_TRUE(forms::instance<frmZoom>().Visible());
    EXPECT_TRUE(forms::instance<frmHelp>().Visible());
    EXPECT_EQ(widget_of(forms::instance<frmZoom>()).pos(), docked());
    EXPECT_EQ(widget_of(forms::instance<frmHelp>()).pos(), docked());
    EXPECT_EQ(forms::instance<frmZoom>().LastCursorX, -100);  // loaded afresh
}
