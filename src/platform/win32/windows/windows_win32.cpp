// The win32 operations on Windows: each forwards to the real user32 or gdi32
// call. Handles and constants are the platform's own values behind our types.
//
// Implemented: every operation of win32.h. One addition: a screen source is
// copied, as far as it lies on the screen, before it is stretched (see
// StretchBlt).
//
// Not here: a change feed (screen_source.h). The platform offers no cheap
// notice that the pixel under the pointer changed, none that Wine could show,
// so the timers tick as they are set and every read asks the screen again.
#include "platform/win32/win32.h"

// After our declarations: <windows.h> defines TRUE, FALSE, SRCCOPY and the
// like as macros, which would rewrite them.
#include <windows.h>

namespace win32 {
namespace {

::HDC native(HDC hdc) { return reinterpret_cast<::HDC>(hdc); }
::HWND native(HWND hwnd) { return reinterpret_cast<::HWND>(hwnd); }
::HGDIOBJ native(HGDIOBJ object) { return reinterpret_cast<::HGDIOBJ>(object); }
HDC ours(::HDC hdc) { return reinterpret_cast<HDC>(hdc); }
HGDIOBJ ours(::HGDIOBJ object) { return reinterpret_cast<HGDIOBJ>(object); }

DevivRef deviv(COLORREF colour) { return static_cast<DevivRef>(colour); }

}  // namespace

BOOL GetCursorPos(POINT* point) {
    ::POINT native_point{};
    if (!::GetCursorPos(&native_point)) return 0;
    *point = {native_point.x, native_point.y};
    return 1;
}

HDC GetDC(HWND hwnd) { return ours(::GetDC(native(hwnd))); }
int32_t ReleaseDC(HWND hwnd, HDC hdc) { return ::ReleaseDC(native(hwnd), native(hdc)); }

DevivRef GetPixel(HDC hdc, int32_t x, int32_t y) { return deviv(::GetPixel(native(hdc), x, y)); }

int16_t GetAsyncKeyState(int32_t virtual_key) { return ::GetAsyncKeyState(virtual_key); }

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(::GetDesktopWindow()); }

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    return ::SetWindowPos(native(hwnd), native(insert_after), x, y, cx, cy, flags);
}

DevivRef GetSysDeviv(int32_t index) { return deviv(::GetSysColor(index)); }

HDC CreateCompatibleDC(HDC hdc) { return ours(::CreateCompatibleDC(native(hdc))); }
BOOL DeleteDC(HDC hdc) { return ::DeleteDC(native(hdc)); }

HBITMAP CreateCompatibleBitmap(HDC hdc, int32_t width, int32_t height) {
    return ours(::CreateCompatibleBitmap(native(hdc), width, height));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    return ours(::CreatePatternBrush(reinterpret_cast<::HBITMAP>(native(bitmap))));
}

BOOL DeleteObject(HGDIOBJ object) { return ::DeleteObject(native(object)); }
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) { return ours(::SelectObject(native(hdc), native(object))); }

BOOL SetPixelV(HDC hdc, int32_t x, int32_t y, DevivRef colour) {
    return ::SetPixelV(native(hdc), x, y, static_cast<COLORREF>(colour));
}

BOOL PatBlt(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
    return ::PatBlt(native(hdc), x, y, width, height, rop);
}

// From the screen, the source is copied first, then stretched: under Wine,
// stretching straight from the screen gives pixels the screen does not show,
// and a copy that reaches past the screen's edge gives none at all. So the
// copy takes the part on the screen, over black. Memory sources are
// stretched directly.
BOOL StretchBlt(HDC destination, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t source_x,
                int32_t source_y, int32_t source_width, int32_t source_height, uint32_t rop) {
    ::HDC from = native(source);
    if (GetObjectType(from) == OBJ_MEMDC)
        return ::StretchBlt(native(destination), x, y, width, height, from, source_x, source_y, source_width,
                            source_height, rop);
    const RECT wanted{source_x, source_y, source_x + source_width, source_y + source_height};
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT shown{};
    IntersectRect(&shown, &wanted, &screen);
    ::HDC copy = ::CreateCompatibleDC(from);
    ::HBITMAP pixels = ::CreateCompatibleBitmap(from, source_width, source_height);
    ::HGDIOBJ kept = ::SelectObject(copy, pixels);
    if (!EqualRect(&shown, &wanted)) ::PatBlt(copy, 0, 0, source_width, source_height, BLACKNESS);
    BOOL done = (IsRectEmpty(&shown) ||
                 ::BitBlt(copy, shown.left - source_x, shown.top - source_y, shown.right - shown.left,
                          shown.bottom - shown.top, from, shown.left, shown.top, SRCCOPY)) &&
                ::StretchBlt(native(destination), x, y, width, height, copy, 0, 0, source_width, source_height, rop);
    ::SelectObject(copy, kept);
    ::DeleteObject(pixels);
    ::DeleteDC(copy);
    return done;
}

}  // namespace win32
