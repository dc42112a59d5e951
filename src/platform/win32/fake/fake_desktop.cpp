#include "platform/win32/fake/fake_desktop.h"

struct win32::DeviceContext {};

namespace fake {

Desktop& desktop() {
    static Desktop the_desktop;
    return the_desktop;
}

void Desktop::reset(int32_t left, int32_t top, int32_t width, int32_t height, DevivRef fill) {
    *this = Desktop{};
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Desktop::fill(int32_t x, int32_t y, int32_t width, int32_t height, DevivRef colour) {
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t column = x; column < x + width; ++column)
            if (DevivRef* p = at(column, row)) *p = colour;
}

DevivRef Desktop::pixel(int32_t x, int32_t y) const {
    const DevivRef* p = const_cast<Desktop*>(this)->at(x, y);
    return p ? *p : CLR_INVALID;
}

DevivRef* Desktop::at(int32_t x, int32_t y) {
    const int32_t dx = x - m_left, dy = y - m_top;
    if (dx < 0 || dy < 0 || dx >= m_width || dy >= m_height) return nullptr;
    return &m_pixels[static_cast<std::size_t>(dy) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(dx)];
}

void Desktop::move_cursor(int32_t x, int32_t y) { script_cursor({{x, y}}); }

void Desktop::script_cursor(std::vector<win32::POINT> positions) {
    m_cursor = std::move(positions);
    m_cursor_step = 0;
}

void Desktop::break_cursor(bool broken) { m_cursor_broken = broken; }

void Desktop::press_space() { m_space_pressed = true; }

void Desktop::hold_space(bool down) {
    if (down && !m_space_down) m_space_pressed = true;
    m_space_down = down;
}

win32::BOOL Desktop::read_cursor(win32::POINT* point) {
    if (m_cursor_broken) return win32::FALSE;
    *point = m_cursor[m_cursor_step];
    if (m_cursor_step + 1 < m_cursor.size()) ++m_cursor_step;
    return win32::TRUE;
}

win32::HDC Desktop::take_context() {
    ++m_live_contexts;
    return new win32::DeviceContext;
}

int32_t Desktop::give_back_context(win32::HDC hdc) {
    if (hdc == nullptr) return 0;
    --m_live_contexts;
    delete hdc;
    return 1;
}

DevivRef Desktop::read_pixel(win32::HDC hdc, int32_t x, int32_t y) {
    if (hdc == nullptr) return CLR_INVALID;
    ++m_pixel_reads;
    return pixel(x, y);
}

int16_t Desktop::read_space() {
    const int16_t state = static_cast<int16_t>((m_space_down ? 0x8000 : 0) | (m_space_pressed ? 1 : 0));
    m_space_pressed = false;
    return state;
}

}  // namespace fake

namespace win32 {

BOOL GetCursorPos(POINT* point) { return fake::desktop().read_cursor(point); }
HDC GetDC(HWND) { return fake::desktop().take_context(); }
int32_t ReleaseDC(HWND, HDC hdc) { return fake::desktop().give_back_context(hdc); }
DevivRef GetPixel(HDC hdc, int32_t x, int32_t y) { return fake::desktop().read_pixel(hdc, x, y); }
int16_t GetAsyncKeyState(int32_t virtual_key) {
    return virtual_key == VK_SPACE ? fake::desktop().read_space() : 0;
}

}  // namespace win32
