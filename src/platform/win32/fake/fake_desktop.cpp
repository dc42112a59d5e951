/*
 * Backs the win32 screen operations with one process-wide in-memory desktop that tests set up and
 * inspect. The win32 functions at the end all route into desktop(): GetCursorPos walks the
 * scripted cursor, GetDC hands out a read-only context whose reads are counted, GetAsyncKeyState
 * consumes the Space press latch, and SetWindowPos is only recorded. start_screen and stop_screen
 * attach and detach the listener that tell_change notifies, and reset keeps that listener while
 * clearing everything else.
 */
#include "platform/win32/fake/fake_desktop.h"

#include "platform/win32/gdi/objects.h"

namespace fake {
namespace {

// The desktop as a source of pixels; it cannot be drawn on.
struct ScreenContext : win32::DeviceContext {
    // Goes through read_pixel rather than pixel, so each GetPixel on the screen counts in
    // pixel_reads.
    DevivRef pixel(int32_t x, int32_t y) override { return desktop().read_pixel(x, y); }
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override {
        return desktop().read(x, y, width, height);
    }
};

}  // namespace

// A function-local static, built on first call, is the one desktop the test and the win32
// functions share.
Desktop& desktop() {
    static Desktop the_desktop;
    return the_desktop;
}

void Desktop::reset(int32_t left, int32_t top, int32_t width, int32_t height, DevivRef fill) {
    // Assigning a fresh Desktop clears every field, so the listener is saved first; without
    // restoring it, a running program would stop hearing tell_change after a test resets.
    win32::ScreenListener* const listener = m_listener;
    *this = Desktop{};
    m_listener = listener;
    m_left = left;
    m_top = top;
    m_pixels = gdi::Raster(width, height, fill);
}

void Desktop::fill(int32_t x, int32_t y, int32_t width, int32_t height, DevivRef colour) {
    // Screen coordinates become raster coordinates before clipping: with left -1920, x -1900 is
    // column 20; whatever lies off the raster is dropped.
    const gdi::Edges inside = gdi::clip(x - m_left, y - m_top, width, height, m_pixels.width(), m_pixels.height());
    for (int32_t row = inside.top; row < inside.bottom; ++row)
        for (int32_t column = inside.left; column < inside.right; ++column) m_pixels.set(column, row, colour);
}

DevivRef Desktop::pixel(int32_t x, int32_t y) const {
    return m_pixels.contains(x - m_left, y - m_top) ? m_pixels.at(x - m_left, y - m_top) : CLR_INVALID;
}

void Desktop::move_cursor(int32_t x, int32_t y) { script_cursor({{x, y}}); }

// A new script restarts at its first position.
void Desktop::script_cursor(std::vector<win32::POINT> positions) {
    m_cursor = std::move(positions);
    m_cursor_step = 0;
}

void Desktop::break_cursor(bool broken) { m_cursor_broken = broken; }

void Desktop::press_space() { m_space_pressed = true; }

void Desktop::hold_space(bool down) {
    // Going from up to down also latches a press, so a press that is already released again by the
    // next query is still reported.
    if (down && !m_space_down) m_space_pressed = true;
    m_space_down = down;
}

void Desktop::tell_change() {
    if (m_listener) m_listener->changed();
}

bool Desktop::cursor(win32::POINT* point) {
    if (m_cursor_broken) return false;
    *point = m_cursor[m_cursor_step];
    // The step stops at the last position, so it repeats: a script {a, b} yields a, b, b, b and so
    // on.
    if (m_cursor_step + 1 < m_cursor.size()) ++m_cursor_step;
    return true;
}

win32::HDC Desktop::context() { return new ScreenContext; }

DevivRef Desktop::read_pixel(int32_t x, int32_t y) {
    ++m_pixel_reads;
    return pixel(x, y);
}

// Off the desktop a copy comes out black, as on the X server.
gdi::Raster Desktop::read(int32_t x, int32_t y, int32_t width, int32_t height) {
    ++m_rectangle_reads;
    return m_pixels.copy(x - m_left, y - m_top, width, height);
}

int16_t Desktop::read_space() {
    // Bit 15 means down now and bit 0 means pressed since the last query; clearing the latch
    // reports each press once.
    const int16_t state = static_cast<int16_t>((m_space_down ? 0x8000 : 0) | (m_space_pressed ? 1 : 0));
    m_space_pressed = false;
    return state;
}

}  // namespace fake

namespace win32 {

BOOL GetCursorPos(POINT* point) { return fake::desktop().cursor(point) ? TRUE : FALSE; }
HDC GetDC(HWND) { return fake::desktop().context(); }

int32_t ReleaseDC(HWND, HDC hdc) {
    // Only contexts made by GetDC are deleted; any other returns 0 and is left alone.
    auto* screen = dynamic_cast<fake::ScreenContext*>(hdc);
    if (!screen) return 0;
    delete screen;
    return 1;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(intptr_t{0x10010}); }

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    fake::desktop().record({hwnd, insert_after, x, y, cx, cy, flags});
    return TRUE;
}

int16_t GetAsyncKeyState(int32_t virtual_key) {
    // Only Space is simulated; every other key reads as up and never pressed.
    if (virtual_key != VK_SPACE) return 0;
    return fake::desktop().read_space();
}

bool start_screen(EventLoop&, ScreenListener& listener) {
    fake::desktop().listen(&listener);
    return true;
}

void stop_screen() { fake::desktop().listen(nullptr); }

// Nothing asks the fake desktop for copies from outside.
void refuse_copies(const std::string&) {}

bool space_held() { return fake::desktop().space_down(); }

}  // namespace win32
