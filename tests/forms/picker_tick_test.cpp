// One poll tick of the picker at a time, on the in-memory desktop.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>

#include "picker/frmMain.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/frame_pacing.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/fake/fake_desktop.h"
#include "platform/win32/gdi/objects.h"

namespace {

// The worked colour: hex 123456 and RGB 18,52,86. Its decimal 5649426 is 0x56 * 65536 + 0x34 * 256
// + 0x12, so red is the low byte.
constexpr DevivRef kExample = rgb(0x12, 0x34, 0x56);
constexpr DevivRef kRed = rgb(255, 0, 0);
constexpr DevivRef kWhite = rgb(255, 255, 255);

// The form is shared by every test, so SetUp undoes what the previous tick left in the text box,
// the clipboard and the desktop.
class PickerTick : public ::testing::Test {
protected:
    frmMain& f = forms::instance<frmMain>();
    fake::Desktop& desktop = fake::desktop();

    void SetUp() override {
        // A white desktop with two 10 x 10 patches: cursor positions (105, 55) and (205, 55) fall
        // inside them.
        desktop.reset(0, 0, 1024, 768, kWhite);
        desktop.fill(100, 50, 10, 10, kExample);
        desktop.fill(200, 50, 10, 10, kRed);
        f.txtResult.Text("");
        f.txtResult.BackDeviv(kWhite);
        // A known text, so a test can tell that nothing was copied.
        QGuiApplication::clipboard()->setText("before");
    }

    // The swatch as shown at the frame after the tick.
    QColor swatch() const {
        // Forces the pending frame, so the palette read back is the one the tick's frame shows.
        forms::show_next_frame_now();
        return f.pctPreview.native().widget->palette().color(QPalette::Window);
    }
    // Reads the box's palette as it stands, without forcing a frame.
    QColor text_box() const {
        return f.txtResult.native().widget->palette().color(QPalette::Base);
    }
    static std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
};

}  // namespace

TEST_F(PickerTick, ShowsEveryReadoutOfThePixelUnderTheCursor) {
    desktop.move_cursor(105, 55);
    // Runs one tick directly; the timer itself is not involved.
    f.tmr1_Timer();
    EXPECT_EQ(swatch(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(f.lblDecimalValue.Caption(), "5649426");
    EXPECT_EQ(f.lblCursorX.Caption(), "105");
    EXPECT_EQ(f.lblCursorY.Caption(), "55");
    EXPECT_EQ(f.lblHexValue.Caption(), "123456");
    EXPECT_EQ(f.lblRGBValue.Caption(), "18,52,86");
    // Without Space nothing is copied.
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(f.txtResult.Text(), "");
    // One screen read serves the whole tick.
    EXPECT_EQ(desktop.pixel_reads(), 1);
    // The tick leaves no device context open.
    EXPECT_EQ(gdi::live().contexts, 0);
}

TEST_F(PickerTick, SpaceCopiesTheCodeAndPaintsTheBoxInTheColour) {
    const struct { const char* name; int32_t x; const char* code; QColor colour; } rows[] = {
        {"worked example", 105, "123456", QColor(0x12, 0x34, 0x56)},
        {"pure red", 205, "FF0000", QColor(255, 0, 0)},
        {"black", 500, "000000", QColor(0, 0, 0)},
    };
    // A single black pixel (colour 0) on the white desktop serves the third row.
    desktop.fill(500, 50, 1, 1, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        desktop.move_cursor(row.x, 50);
        desktop.press_space();
        f.tmr1_Timer();
        EXPECT_EQ(clipboard(), row.code);
        EXPECT_EQ(f.txtResult.Text(), std::string("#") + row.code);
        EXPECT_EQ(text_box(), row.colour);
    }
    // The readouts hold the last row's sample.
    EXPECT_EQ(f.lblRGBValue.Caption(), "0,0,0");
    EXPECT_EQ(gdi::live().contexts, 0);
}

// Each further cursor read would give another position, so readouts agreeing on (1, 1) prove one
// cursor read and one pixel read per tick.
TEST_F(PickerTick, OneSampleServesEveryReadoutOfTheTick) {
    // A cursor that would land somewhere else at every further read.
    desktop.fill(1, 1, 1, 1, rgb(1, 0, 0));
    desktop.fill(2, 2, 1, 1, rgb(2, 0, 0));
    desktop.script_cursor({{1, 1}, {2, 2}, {30, 3}, {4, 40}});
    desktop.press_space();
    f.tmr1_Timer();
    EXPECT_EQ(swatch(), QColor(1, 0, 0));
    EXPECT_EQ(f.lblDecimalValue.Caption(), "1");
    EXPECT_EQ(f.lblCursorY.Caption(), "1");
    EXPECT_EQ(f.lblCursorX.Caption(), "1");
    EXPECT_EQ(f.lblHexValue.Caption(), "010000");
    EXPECT_EQ(f.lblRGBValue.Caption(), "1,0,0");
    EXPECT_EQ(clipboard(), "010000");
    EXPECT_EQ(text_box(), QColor(1, 0, 0));
    EXPECT_EQ(desktop.pixel_reads(), 1);
}

TEST_F(PickerTick, TheBoxShowsWhatTheClipboardHoldsAfterTheWrite) {
    // Another program takes the clipboard right after our write.
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool replaced = false;
    // The handler replaces the clipboard only once; replaced stops its own setText, which fires
    // dataChanged again, from repeating.
    const auto connection = QObject::connect(clipboard, &QClipboard::dataChanged, [&] {
        if (replaced) return;
        replaced = true;
        clipboard->setText("another program's text");
    });
    desktop.move_cursor(105, 55);
    desktop.press_space();
    f.tmr1_Timer();
    QObject::disconnect(connection);
    ASSERT_TRUE(replaced);
    // The box's text is read back from the clipboard after the write, while its colour (next line)
    // still comes from the sample.
    EXPECT_EQ(f.txtResult.Text(), "#another program's text");
    EXPECT_EQ(text_box(), QColor(0x12, 0x34, 0x56));
}

// While Space is held, every tick copies. Once it is released, the readouts follow the cursor, but
// the box and clipboard keep the last copy.
TEST_F(PickerTick, HeldSpaceCopiesEveryTickAndReleaseKeepsTheLast) {
    desktop.hold_space(true);
    desktop.move_cursor(105, 55);
    f.tmr1_Timer();
    EXPECT_EQ(f.txtResult.Text(), "#123456");
    desktop.move_cursor(205, 55);
    f.tmr1_Timer();
    EXPECT_EQ(f.txtResult.Text(), "#FF0000");
    EXPECT_EQ(clipboard(), "FF0000");

    desktop.hold_space(false);
    desktop.move_cursor(105, 55);
    f.tmr1_Timer();
    EXPECT_EQ(f.lblHexValue.Caption(), "123456");
    EXPECT_EQ(f.txtResult.Text(), "#FF0000");
    EXPECT_EQ(text_box(), QColor(255, 0, 0));
    EXPECT_EQ(clipboard(), "FF0000");
}

// press_space records a press already over by the tick; the first tick consumes it and the second
// copies nothing.
TEST_F(PickerTick, APressShorterThanATickIsCaughtOnce) {
    desktop.move_cursor(105, 55);
    desktop.press_space();  // down and up again before the tick
    f.tmr1_Timer();
    EXPECT_EQ(clipboard(), "123456");
    desktop.move_cursor(205, 55);
    f.tmr1_Timer();
    EXPECT_EQ(clipboard(), "123456");
    EXPECT_EQ(f.txtResult.Text(), "#123456");
}

// Off the desktop the sample is -1. The readouts are derived from it: decimal -1, hex FFFFFF, RGB
// 255,255,-1. The swatch and box take the window system colour.
TEST_F(PickerTick, UnreadablePixelPaintsTheWindowColour) {
    desktop.move_cursor(2000, 55);  // off the desktop
    desktop.press_space();
    f.tmr1_Timer();
    const QColor window_colour = forms::to_qcolor(kSysWindow);
    EXPECT_EQ(swatch(), window_colour);
    EXPECT_EQ(text_box(), window_colour);
    EXPECT_EQ(f.lblDecimalValue.Caption(), "-1");
    EXPECT_EQ(f.lblHexValue.Caption(), "FFFFFF");
    EXPECT_EQ(f.lblRGBValue.Caption(), "255,255,-1");
    EXPECT_EQ(f.txtResult.Text(), "#FFFFFF");
}
