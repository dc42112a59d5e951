#include "magnifier/zoom_drawing.h"

using namespace win32;
using forms::Int;
using forms::round_to_int16;
using forms::round_to_int32;

void DrawZoom(forms::PictureBox& picZoom, float ZoomFactor, const POINT& point) {
    const double Z = ZoomFactor;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);

    int32_t W = round_to_int32(picZoom.ScaleWidth());
    int32_t H = round_to_int32(picZoom.ScaleHeight());
    // The point lies this many source pixels right of and below the source's corner.
    const int32_t srcX = round_to_int32(point.x - Int((W / 2.0) / Z));
    const int32_t srcY = round_to_int32(point.y - Int((H / 2.0) / Z));
    int32_t srcW = round_to_int32(Int(W / Z));
    int32_t srcH = round_to_int32(Int(H / Z));

    // A box that is not a whole number of enlarged pixels wide takes one more
    // source column; the box clips the enlarged column that does not fit. Rows alike.
    if (const double t = Int(Z * srcW); t < W) {
        srcW = srcW + 1;
        W = round_to_int32(t + Z);
    }
    if (const double t = Int(Z * srcH); t < H) {
        srcH = srcH + 1;
        H = round_to_int32(t + Z);
    }

    picZoom.Cls();
    StretchBlt(picZoom.hDC(), 0, 0, W, H, screen, srcX, srcY, srcW, srcH, SRCCOPY);
    ReleaseDC(desktop, screen);
    DrawGrid(picZoom, ZoomFactor);
    picZoom.Refresh();
}

void DrawGrid(forms::PictureBox& picZoom, float ZoomFactor) {
    if (ZoomFactor < 3) return;  // lines this close would hide the picture
    HBRUSH brush = CreateCheckerBrush(picZoom.hDC(), 0x808080, 0xC0C0C0);
    HGDIOBJ kept = SelectObject(picZoom.hDC(), brush);
    const int16_t W = round_to_int16(picZoom.ScaleWidth());
    const int16_t H = round_to_int16(picZoom.ScaleHeight());

    // Inclusive ends: a box a whole number of pixels wide gets its last line at W.
    // Stepped in Single, so lines land where the summed step puts them.
    // NOLINTBEGIN(cert-flp30-c)
    for (float x = 0; x <= W; x += ZoomFactor) PatBlt(picZoom.hDC(), round_to_int32(Int(x)), 0, 1, H, PATCOPY);
    for (float y = 0; y <= H; y += ZoomFactor) PatBlt(picZoom.hDC(), 0, round_to_int32(Int(y)), W, 1, PATCOPY);
    // NOLINTEND(cert-flp30-c)

    // Four bars around the centre; their outer bottom-right 2 x 2 corner stays open.
    const double cx = W / 2.0, cy = H / 2.0;
    PatBlt(picZoom.hDC(), round_to_int32(cx - 9), round_to_int32(cy - 9), 18, 5, PATCOPY);  // top
    PatBlt(picZoom.hDC(), round_to_int32(cx - 9), round_to_int32(cy - 9), 5, 18, PATCOPY);  // left
    PatBlt(picZoom.hDC(), round_to_int32(cx - 9), round_to_int32(cy + 6), 18, 5, PATCOPY);  // bottom
    PatBlt(picZoom.hDC(), round_to_int32(cx + 6), round_to_int32(cy - 9), 5, 18, PATCOPY);  // right

    DeleteObject(SelectObject(picZoom.hDC(), kept));
}

HBRUSH CreateCheckerBrush(HDC hdc, DevivRef A, DevivRef B) {
    if (A < 0) A = GetSysDeviv(A & 0xFF);
    if (B < 0) B = GetSysDeviv(B & 0xFF);
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, 8, 8);
    HGDIOBJ kept = SelectObject(memory, bitmap);
    for (int32_t y = 0; y <= 6; y += 2) {
        for (int32_t x = 0; x <= 6; x += 2) {
            SetPixelV(memory, x, y, A);
            SetPixelV(memory, x + 1, y, B);
            SetPixelV(memory, x, y + 1, B);
            SetPixelV(memory, x + 1, y + 1, A);
        }
    }
    SelectObject(memory, kept);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);  // the brush has its own copy of the pattern
    return brush;
}
