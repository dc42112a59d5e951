// An in-memory desktop behind the win32 operations, for tests: deterministic
// pixels, cursor and Space key, and a record of SetWindowPos calls. Drawing is
// gdi/'s, which counts the contexts and objects held (gdi::live()). Like a
// live screen it tells of changes, but only when a test says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/gdi/raster.h"
#include "platform/win32/screen_source.h"
#include "platform/win32/win32.h"

namespace fake {

class Desktop : public win32::ScreenSource {
public:
    // Pixels cover [left, left + width) x [top, top + height) in screen
    // coordinates; a monitor left of or above the primary one makes left or top negative.
    void reset(int32_t left, int32_t top, int32_t width, int32_t height, DevivRef fill = 0);
    void fill(int32_t x, int32_t y, int32_t width, int32_t height, DevivRef colour);
    DevivRef pixel(int32_t x, int32_t y) const;  // CLR_INVALID off the desktop

    void move_cursor(int32_t x, int32_t y);
    // Each GetCursorPos takes the next position; the last one stays.
    void script_cursor(std::vector<win32::POINT> positions);
    void break_cursor(bool broken);  // GetCursorPos fails and fills nothing

    void press_space();  // down and up again before the next query
    void hold_space(bool down);

    // Tells the program that the screen changed, as a live screen would.
    void tell_change();

    int pixel_reads() const { return m_pixel_reads; }
    int rectangle_reads() const { return m_rectangle_reads; }  // screen copies made

    struct WindowPosCall {
        win32::HWND hwnd, insert_after;
        int32_t x, y, cx, cy;
        uint32_t flags;
    };
    const std::vector<WindowPosCall>& window_pos_calls() const { return m_window_pos_calls; }

    // What the win32 operations do to the desktop.
    bool cursor(win32::POINT* point) override;
    win32::HDC context() override;
    void listen(win32::ScreenListener* listener) { m_listener = listener; }
    bool space_down() const { return m_space_down; }
    DevivRef read_pixel(int32_t x, int32_t y);
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height);
    int16_t read_space();
    void record(const WindowPosCall& call) { m_window_pos_calls.push_back(call); }

private:
    int32_t m_left = 0, m_top = 0;
    gdi::Raster m_pixels;
    std::vector<win32::POINT> m_cursor{{0, 0}};
    std::size_t m_cursor_step = 0;
    bool m_cursor_broken = false;
    bool m_space_down = false;
    bool m_space_pressed = false;
    int m_pixel_reads = 0;
    int m_rectangle_reads = 0;
    std::vector<WindowPosCall> m_window_pos_calls;
    win32::ScreenListener* m_listener = nullptr;  // kept across reset(), as the program keeps it
};

Desktop& desktop();

}  // namespace fake
