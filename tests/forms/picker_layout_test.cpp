// The picker window as laid out: pixels, stacking, texts that fit, focus, load.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "picker/frmMain.h"
#include "platform/forms/qt/native_control.h"
#include "sampling/deviv32.h"

namespace {

// Tests reach past the forms layer to each control's toolkit widget, and compare parents,
// geometry, stacking and focus on those widgets.
QWidget* widget(const forms::Control& control) { return control.native().widget; }

// Every call returns the same frmMain; the first one loads it, so all tests in this file share one
// window and see what earlier tests left on it.
frmMain& picker() { return forms::instance<frmMain>(); }

}  // namespace

// Loading must run exactly once: the window's outer size, caption and centred position are checked
// as loading left them.
TEST(PickerLayout, LoadsOnceCentredWithItsClientSize) {
    frmMain& form = picker();
    QWidget* window = widget(form);
    EXPECT_EQ(window->size(), QSize(129, 145));
    EXPECT_EQ(window->windowTitle(), "RAVA ZAZID UvUZIR I1.5");
    // Top = 11520 * 0.85 / 2 - 2175 / 2 = 3808.5 twips, Left = 7680 - 967.5 = 6712.5
    EXPECT_EQ(window->geometry().topLeft(), QPoint(448, 254));

    // A second reference is the same window; loading does not run again.
    form.Left(0);
    // Had a second reference loaded the form again, Left would no longer hold the 0 just written.
    EXPECT_EQ(&picker(), &form);
    EXPECT_EQ(form.Left(), 0);
    // Puts the window back in the centre, so later tests on the shared form find it where loading
    // placed it.
    CenterForm(form);
}

// Each row gives a control, the container its widget must be a child of, and its rectangle in that
// container's pixels.
TEST(PickerLayout, ControlsInPixels) {
    frmMain& f = picker();
    const struct {
        const char* name;
        const forms::Control& control;
        const forms::Control& container;
        QRect pixels;
    } rows[] = {
        {"fraMagnify", f.fraMagnify, f, {8, 112, 115, 25}},
        {"lblMagnify", f.lblMagnify, f.fraMagnify, {8, 8, 97, 17}},
        {"imgCaret", f.imgCaret, f.fraMagnify, {96, 8, 16, 16}},
        {"imgMagnify", f.imgMagnify, f.fraMagnify, {8, 8, 16, 16}},
        {"txtResult", f.txtResult, f, {32, 88, 67, 19}},
        {"pctPreview", f.pctPreview, f, {8, 88, 19, 19}},
        {"Frame2", f.Frame2, f, {8, 8, 115, 75}},
        {"lblCursorY", f.lblCursorY, f.Frame2, {80, 8, 27, 13}},
        {"lblCursorX", f.lblCursorX, f.Frame2, {32, 8, 27, 13}},
        {"Label13", f.Label13, f.Frame2, {8, 8, 99, 13}},
        {"lblRGBValue", f.lblRGBValue, f.Frame2, {40, 56, 67, 13}},
        {"lblRGB", f.lblRGB, f.Frame2, {8, 56, 53, 15}},
        {"lblHexValue", f.lblHexValue, f.Frame2, {40, 24, 65, 15}},
        {"lblDecimalValue", f.lblDecimalValue, f.Frame2, {40, 40, 65, 15}},
        {"lblDecimal", f.lblDecimal, f.Frame2, {8, 40, 49, 15}},
        {"lblHex", f.lblHex, f.Frame2, {8, 24, 41, 15}},
        {"lblHelp", f.lblHelp, f, {104, 88, 19, 19}},
    };
    // SCOPED_TRACE labels any failure with the row's name.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(widget(row.control)->parentWidget(), widget(row.container));
        EXPECT_EQ(widget(row.control)->geometry(), row.pixels);
    }
}

// childAt returns the topmost child at a point, so each row picks a spot where two controls
// overlap. For example, lblMagnify spans x 8 to 104 and imgCaret x 96 to 111: at 100 the label
// must win, and at 108 only the caret is there.
TEST(PickerLayout, EarlierControlsLieOnTop) {
    frmMain& f = picker();
    const struct {
        const char* name;
        const forms::Control& container;
        QPoint at;  // in the container
        const forms::Control& on_top;
    } rows[] = {
        {"X readout over the PiXEL caption", f.Frame2, {40, 12}, f.lblCursorX},
        {"Y readout over the PiXEL caption", f.Frame2, {90, 12}, f.lblCursorY},
        {"hex value over its caption", f.Frame2, {45, 28}, f.lblHexValue},
        {"decimal value over its caption", f.Frame2, {45, 44}, f.lblDecimalValue},
        {"RGB value over its caption", f.Frame2, {45, 60}, f.lblRGBValue},
        {"MAGNiFIER over the glass", f.fraMagnify, {12, 12}, f.lblMagnify},
        {"MAGNiFIER over part of the caret", f.fraMagnify, {100, 12}, f.lblMagnify},
        {"the caret where the label ends", f.fraMagnify, {108, 12}, f.imgCaret},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(widget(row.container)->childAt(row.at), widget(row.on_top));
    }
}

// Label13 fills Frame2's first row with "PiXEL:", 18 spaces and an "x", and the two readouts lie
// over it. The "x" must fall in the gap between lblCursorX (x 32 to 58) and lblCursorY (from 80).
TEST(PickerLayout, FirstRowReadsXValueThenXThenYValue) {
    frmMain& f = picker();
    const QFontMetrics metrics(widget(f.Label13)->font());
    const QString caption = QString::fromStdString(f.Label13.Caption());
    ASSERT_EQ(caption, "PiXEL:" + QString(18, ' ') + "x");
    // In Frame2's pixels: where the caption's "x" is drawn.
    const int x_left = widget(f.Label13)->x() + metrics.horizontalAdvance(caption.chopped(1));
    const int x_right = x_left + metrics.horizontalAdvance("x");
    // right() is inclusive, so right() + 1 is the first column past the X readout.
    EXPECT_GE(x_left, widget(f.lblCursorX)->geometry().right() + 1) << "the X value would cover the x";
    EXPECT_LE(x_right, widget(f.lblCursorY)->x()) << "the Y value would cover the x";
}

// Each label is paired with the widest text it must show, such as a 16-bit coordinate at its most
// negative, or white as hex, decimal and RGB.
TEST(PickerLayout, WidestTextsFitTheirLabels) {
    frmMain& f = picker();
    const struct {
        const forms::Label& label;
        const char* text;
    } rows[] = {
        {f.lblCursorX, "-32768"}, {f.lblCursorY, "-32768"},  {f.lblHexValue, "FFFFFF"},
        {f.lblDecimalValue, "16777215"}, {f.lblRGBValue, "255,255,255"}, {f.lblMagnify, "MAGNiFIER"},
        {f.lblHex, "HEX:"}, {f.lblDecimal, "DEC:"}, {f.lblRGB, "RGB:"}, {f.lblHelp, "?"},
    };
    for (const auto& row : rows) {
        QWidget* label = widget(row.label);
        const QFontMetrics metrics(label->font());
        // What is drawn: a bitmap face's advance counts a blank column before each glyph.
        EXPECT_LE(metrics.tightBoundingRect(row.text).width(), label->contentsRect().width()) << row.text;
        // The font's full line height must also fit inside the label.
        EXPECT_LE(metrics.height(), label->contentsRect().height()) << row.text;
    }
}

// The swatch holds focus once the form is loaded.
TEST(PickerLayout, OnlyTheSwatchAndTheTextBoxTakeFocusSwatchFirst) {
    frmMain& f = picker();
    QWidget* window = widget(f);
    EXPECT_EQ(window->focusWidget(), widget(f.pctPreview));
    // Tab from the swatch reaches the text box, and from there the swatch again.
    const auto next = [](QWidget* from) {
        // The walk skips every widget without tab focus, so it lands on the next tab stop.
        QWidget* w = from->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        return w;
    };
    // With only two tab stops, the chain cycles between them. Any third control taking tab focus
    // would break one of these two steps.
    EXPECT_EQ(next(widget(f.pctPreview)), widget(f.txtResult));
    EXPECT_EQ(next(widget(f.txtResult)), widget(f.pctPreview));
}
