#include <gtest/gtest.h>

#include <QWidget>

#include "platform/forms/qt/native_control.h"
#include "sampling/deviv32.h"

namespace {

// Offscreen windows have no frame, so the outer rectangle is the client area.
class SizedForm : public forms::Form {
public:
    SizedForm(forms::Twips width, forms::Twips height)
        : Form({.caption = "sized", .client_width = width, .client_height = height, .icon = "deviv"}) {}
    QPoint position() const { return native().widget->geometry().topLeft(); }
};

}  // namespace

TEST(CenterForm, ScreenIsThePrimaryMonitorInTwips) {
    EXPECT_EQ(forms::Screen.Width(), 15360);
    EXPECT_EQ(forms::Screen.Height(), 11520);
}

TEST(CenterForm, PlacesTheOuterRectangle) {
    const struct {
        const char* name;
        forms::Twips width, height;
        QPoint pixels;  // twips / 15, a half pixel going to the even one
    } rows[] = {
        // Top = 11520 * 0.85 / 2 - 1305 = 3591, Left = 7680 - 1012.5 = 6667.5
        {"worked example", 2025, 2610, {444, 239}},
        // taller than 85 per cent and wider than the screen: negative, not clamped
        {"larger than the screen", 20010, 15000, {-155, -174}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SizedForm form(row.width, row.height);
        CenterForm(form);
        EXPECT_EQ(form.position(), row.pixels);
        EXPECT_EQ(form.Left(), row.pixels.x() * 15.0f);
        EXPECT_EQ(form.Top(), row.pixels.y() * 15.0f);
    }
}
