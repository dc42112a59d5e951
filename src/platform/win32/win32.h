// The screen and window operations the program calls, under their Win32 names.
// These are our own declarations; each backend below this folder supplies them:
//   x11/      a live X11 desktop (Xlib, XInput2, RandR)
//   fake/     an in-memory desktop for tests
//   windows/  the real user32 and gdi32, whose handles stand behind ours
// x11/ and fake/ share gdi/, our raster drawing behind the context, bitmap and
// brush handles. The constants are the platform's own values.
// Screen coordinates are pixels with the origin at the primary monitor's top-left.
// Failures come back as the Win32 failure values; nothing here throws or prints.
#pragma once

#include <cstdint>

#include "platform/devivref.h"

namespace win32 {

using BOOL = int32_t;
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

struct DeviceContext;          // defined in gdi/, or the platform's own
using HDC = DeviceContext*;
struct GdiObject;              // a bitmap or a brush, likewise
using HGDIOBJ = GdiObject*;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
struct WindowTag;              // never defined: a window handle is just a number
using HWND = WindowTag*;

struct POINT {
    int32_t x;
    int32_t y;
};

inline constexpr int32_t VK_SPACE = 0x20;

inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t{-1});
inline constexpr uint32_t SWP_NOSIZE = 0x1;
inline constexpr uint32_t SWP_NOMOVE = 0x2;
inline constexpr uint32_t SWP_NOACTIVATE = 0x10;

inline constexpr uint32_t SRCCOPY = 0xCC0020;
inline constexpr uint32_t PATCOPY = 0xF00021;

BOOL GetCursorPos(POINT* point);

// hwnd 0 (or the desktop window) gives a context that reads the whole screen.
HDC GetDC(HWND hwnd);
int32_t ReleaseDC(HWND hwnd, HDC hdc);

DevivRef GetPixel(HDC hdc, int32_t x, int32_t y);

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query.
// Reads the global key state, so other applications keep their keystrokes.
int16_t GetAsyncKeyState(int32_t virtual_key);

HWND GetDesktopWindow();

// Only HWND_TOPMOST with SWP_NOMOVE | SWP_NOSIZE is offered: the window joins the
// always-on-top band, neither moved, resized nor shown. Anything else gives FALSE.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);

// System colours 5, 8, 15 and 18, as the forms show them; other indices give 0.
DevivRef GetSysDeviv(int32_t index);

// Drawing, in gdi/. Memory contexts, bitmaps and picture boxes can be drawn on;
// the screen context is a source only. Only SRCCOPY and PATCOPY are offered.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int32_t width, int32_t height);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// Refuses (FALSE) an object still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
// The object selected before, or nullptr when the object cannot be selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL SetPixelV(HDC hdc, int32_t x, int32_t y, DevivRef colour);
BOOL PatBlt(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);
// Source pixels are replicated when enlarging and dropped when shrinking;
// negative sizes (mirroring) are not offered.
BOOL StretchBlt(HDC destination, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t source_x,
                int32_t source_y, int32_t source_width, int32_t source_height, uint32_t rop);

}  // namespace win32
