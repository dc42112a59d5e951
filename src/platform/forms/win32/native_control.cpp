#include "platform/forms/win32/native_control.h"

#include <algorithm>
#include <utility>

namespace forms {

Control::Control(std::unique_ptr<NativeControl> native) : m_native(std::move(native)) {}
// Before the native object goes: the destructor of a derived native control
// has freed its members by the time the base's destructor runs.
Control::~Control() { m_native->destroy_window(); }

NativeControl::NativeControl(HWND window) : form(window), window(window), scale(window_scale(window)) {}

NativeControl::NativeControl(Control& container_control, Rect place, HWND window)
    : container(&container_control.native()), form(container->form), window(window), scale(container->scale),
      place(place), rect(placed()) {
    container->contents.push_back(this);
}

NativeControl::~NativeControl() {
    if (!container) return;
    std::erase(container->drawn, this);
    std::erase(container->contents, this);
}

// Outer controls first: an inner one's place on the form depends on theirs.
void NativeControl::rescale(double new_scale) {
    scale = new_scale;
    if (container) rect = placed();
    rescaled();
    for (NativeControl* control : contents) control->rescale(new_scale);
}

int32_t NativeControl::pixels(Twips twips) const {
    return round_to_int32(device_pixels_from_twips(twips, scale));
}

RECT NativeControl::placed() const {
    const int32_t left = pixels(place.left), top = pixels(place.top);
    return {left, top, left + pixels(place.width), top + pixels(place.height)};
}

// Destroying a window sends it messages (a form that was active gets
// WM_ACTIVATE): they reach the default procedures, not this object.
void NativeControl::destroy_window() {
    if (!window) return;
    release_window();
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(window, nullptr));
}

RECT NativeControl::rect_on_form() const {
    RECT on_form = rect;
    for (const NativeControl* outer = container; outer && outer->container; outer = outer->container)
        OffsetRect(&on_form, outer->rect.left, outer->rect.top);
    return on_form;
}

void NativeControl::invalidate() const {
    const RECT on_form = rect_on_form();
    InvalidateRect(form, &on_form, FALSE);
}

void NativeControl::draw_on_form() { container->drawn.push_back(this); }

// A control inside a frame lies above the frame, and is clipped by it.
NativeControl* NativeControl::drawn_at(POINT point) {
    for (NativeControl* control : drawn) {
        if (!PtInRect(&control->rect, point)) continue;
        const POINT inside{point.x - control->rect.left, point.y - control->rect.top};
        NativeControl* above = control->drawn_at(inside);
        return above ? above : control;
    }
    return nullptr;
}

void NativeControl::paint_drawn(HDC hdc, POINT origin, const RECT& clip) {
    for (auto below = drawn.rbegin(); below != drawn.rend(); ++below) {
        NativeControl* control = *below;
        RECT place = control->rect;
        OffsetRect(&place, origin.x, origin.y);
        RECT visible{};
        if (!IntersectRect(&visible, &place, &clip)) continue;
        const int saved = SaveDC(hdc);
        IntersectClipRect(hdc, visible.left, visible.top, visible.right, visible.bottom);
        control->paint(hdc, {place.left, place.top});
        RestoreDC(hdc, saved);
        control->paint_drawn(hdc, {place.left, place.top}, visible);
    }
}

double device_scale() {
    static const double scale = [] {
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return dpi > 0 ? dpi / 96.0 : 1.0;
    }();
    return scale;
}

// Per monitor from Windows 10 (1607) on, looked up so that the program
// still starts on older ones, where every window has the system's scale.
double window_scale(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpi_for_window = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    const UINT dpi = dpi_for_window ? dpi_for_window(window) : 0;
    return dpi > 0 ? dpi / 96.0 : device_scale();
}

int32_t device_pixels(Twips twips) { return round_to_int32(device_pixels_from_twips(twips, device_scale())); }
Twips twips_from(int32_t pixels) { return twips_from_device_pixels(pixels, device_scale()); }

HINSTANCE instance_handle() { return GetModuleHandleA(nullptr); }

ATOM register_window_class(const char* name, WNDPROC procedure) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance_handle();
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = name;
    return RegisterClassA(&window_class);
}

}  // namespace forms
