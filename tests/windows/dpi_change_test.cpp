// A form moved to a monitor of another scale, as Windows tells a per-monitor
// aware program: WM_DPICHANGED with the new dots per inch and the outer
// rectangle it suggests. The controls are laid out again at the new scale, in
// device pixels, with fonts and surfaces to match, and back again.
#include <gtest/gtest.h>

#include "platform/forms/forms.h"

#include <windows.h>

namespace {

// A text box and a picture box, the controls that are windows of their own,
// and a frame, which the form draws.
struct TestForm : forms::Form {
    TestForm()
        : Form({.caption = "moved", .client_width = 1935, .client_height = 1095}),
          frame{*this, {1680, 120, 150, 900}, {}},
          box{*this, {480, 120, 1005, 285}, {}},
          picture{*this, {120, 600, 1500, 300}, {.border = forms::Border::Flat}} {}
    forms::Frame frame;
    forms::TextBox box;
    forms::PictureBox picture;
};

struct Seen {
    RECT box;      // in the form's client area
    LONG font;     // the text box's character height
    SIZE picture;  // the picture box's inside
    float scale_width;
};

Seen seen(const TestForm& form) {
    const auto window = reinterpret_cast<HWND>(form.hWnd());
    const HWND edit = FindWindowExA(window, nullptr, "EDIT", nullptr);
    Seen now{};
    GetWindowRect(edit, &now.box);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&now.box), 2);
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)), sizeof font, &font);
    now.font = font.lfHeight;
    RECT inside{};
    GetClientRect(FindWindowExA(window, nullptr, "deviv picture", nullptr), &inside);
    now.picture = {inside.right, inside.bottom};
    now.scale_width = form.picture.ScaleWidth();
    return now;
}

// Windows' suggestion: the same top-left, the size at the new scale.
void move_to_monitor(const TestForm& form, UINT dpi, double factor) {
    const auto window = reinterpret_cast<HWND>(form.hWnd());
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT suggested{outer.left, outer.top, outer.left + static_cast<LONG>((outer.right - outer.left) * factor),
                   outer.top + static_cast<LONG>((outer.bottom - outer.top) * factor)};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    GetWindowRect(window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested)) << "the window is not where Windows suggested";
}

TEST(MonitorScale, ControlsAreLaidOutAgainAtTheNewScaleAndBack) {
    const TestForm form;
    const Seen at96 = seen(form);
    ASSERT_EQ(at96.box.left, 32);  // 480 twips at 15 a pixel
    ASSERT_EQ(at96.box.right - at96.box.left, 67);
    ASSERT_EQ(at96.picture.cx, 98);  // 100 pixels inside a one-pixel line
    ASSERT_EQ(at96.font, -11);       // 8.25 points at 96 dpi

    move_to_monitor(form, 192, 2.0);
    const Seen at192 = seen(form);
    EXPECT_EQ(at192.box.left, 64);
    EXPECT_EQ(at192.box.top, 16);
    EXPECT_EQ(at192.box.right - at192.box.left, 134);
    EXPECT_EQ(at192.box.bottom - at192.box.top, 38);
    EXPECT_EQ(at192.font, -22);  // and at 192
    EXPECT_EQ(at192.picture.cx, 198);
    EXPECT_EQ(at192.picture.cy, 38);
    EXPECT_EQ(at192.scale_width, 198.0f);

    // The frame's etched left edge, drawn where its place lies at the new scale.
    const auto window = reinterpret_cast<HWND>(form.hWnd());
    ShowWindow(window, SW_SHOWNOACTIVATE);
    for (int waited = 0; waited < 500; waited += 10) {  // until the window is on the screen
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    const HDC client = GetDC(window);
    EXPECT_EQ(GetPixel(client, 224, 70), GetSysColor(COLOR_BTNSHADOW)) << "no etched edge at 1680 twips";
    EXPECT_EQ(GetPixel(client, 225, 70), GetSysColor(COLOR_BTNHIGHLIGHT)) << "no etched edge at 1680 twips";
    ReleaseDC(window, client);

    move_to_monitor(form, 96, 0.5);
    const Seen back = seen(form);
    EXPECT_TRUE(EqualRect(&back.box, &at96.box));
    EXPECT_EQ(back.font, at96.font);
    EXPECT_EQ(back.picture.cx, at96.picture.cx);
    EXPECT_EQ(back.scale_width, at96.scale_width);
}

}  // namespace
