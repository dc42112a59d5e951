#include "magnifier/frmZoom.h"

#include "magnifier/zoom_drawing.h"
#include "picker/frmMain.h"
#include "platform/win32/win32.h"

using namespace forms;

namespace {

constexpr uint32_t kKeepInPlace = win32::SWP_NOSIZE | win32::SWP_NOMOVE | win32::SWP_NOACTIVATE;
// A still cursor still gets a frame, and the window its place on top, this often.
constexpr int32_t kRedrawMs = 250;

}  // namespace

frmZoom::frmZoom()
    : Form({.caption = "Screen Zoom", .client_width = 1935, .client_height = 1095, .icon = "zoom",
            .borderless = true}),
      // control   container  left  top  width height  settings
      tmrZoom     {*this,                             {.interval = 50, .enabled = true}},
      picZoom     {*this,     {120, 240, 1665,  735}, {.back = kSysWindow, .border = Border::Flat}},
      fraMagnify  {*this,     {0,     0, 1935, 1095}, {}} {
    tab_order({&picZoom});
    tmrZoom.on_timer([this] { tmrZoom_Timer(); });
}

// Docks under the picker window as it stands now; it does not follow it later.
void frmZoom::Form_Load() {
    frmMain& main = instance<frmMain>();
    Left(main.Left() + 40);
    Top(main.Top() + main.Height() - 40);
    InitZoom();
}

void frmZoom::InitZoom() {
    ZoomFactor = static_cast<float>(1000.0 / 100);
    LastCursorX = -100;  // so that the first tick finds the cursor moved
    win32::SetWindowPos(hWnd(), win32::HWND_TOPMOST, 0, 0, 0, 0, kKeepInPlace);
}

// Runs hidden too, so the picture is current when the window is shown.
void frmZoom::tmrZoom_Timer() {
    win32::POINT point{0, 0};
    if (WindowState() == 1) return;
    ElapsedMs = add_int32(ElapsedMs, tmrZoom.Interval());
    win32::GetCursorPos(&point);
    if (point.x != LastCursorX || point.y != LastCursorY || ElapsedMs >= kRedrawMs) {
        DrawZoom(picZoom, ZoomFactor, point);
        if (ElapsedMs >= kRedrawMs) win32::SetWindowPos(hWnd(), win32::HWND_TOPMOST, 0, 0, 0, 0, kKeepInPlace);
        ElapsedMs = 0;
    }
    LastCursorX = point.x;
    LastCursorY = point.y;
}
