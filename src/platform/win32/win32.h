// The screen and window operations the program calls, under their Win32 names.
// These are our own declarations; each backend below this folder supplies them:
//   x11/   a live X11 desktop (Xlib, XInput2, RandR)
//   fake/  an in-memory desktop for tests
// Screen coordinates are pixels with the origin at the primary monitor's top-left.
// Failures come back as the Win32 failure values; nothing here throws or prints.
#pragma once

#include <cstdint>

#include "platform/devivref.h"

namespace win32 {

using BOOL = int32_t;
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

struct DeviceContext;          // defined by the backend
using HDC = DeviceContext*;
struct WindowTag;              // never defined: a window handle is just a number
using HWND = WindowTag*;

struct POINT {
    int32_t x;
    int32_t y;
};

inline constexpr int32_t VK_SPACE = 0x20;

BOOL GetCursorPos(POINT* point);

// hwnd 0 (or the desktop window) gives a context that reads the whole screen.
HDC GetDC(HWND hwnd);
int32_t ReleaseDC(HWND hwnd, HDC hdc);

DevivRef GetPixel(HDC hdc, int32_t x, int32_t y);

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query.
// Reads the global key state, so other applications keep their keystrokes.
int16_t GetAsyncKeyState(int32_t virtual_key);

}  // namespace win32
