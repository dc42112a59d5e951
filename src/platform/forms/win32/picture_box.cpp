#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// The box's surface is a memory context of its inside's size; what is drawn
// through hDC stays there and is shown, whole, on Refresh and on every
// repaint after it. Before the first Refresh the box shows its back colour.
struct NativePictureBox : NativeControl {
    NativePictureBox(Control& container, Rect rect, const PictureBoxSettings& settings)
        : NativeControl(container, rect, make_window(container, settings)), back(settings.back),
          flat(settings.border == Border::Flat) {
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        surface = CreateCompatibleDC(nullptr);
        SetStretchBltMode(surface, COLORONCOLOR);  // enlarging replicates pixels, shrinking drops them
        rescaled();
    }
    ~NativePictureBox() override {
        SelectObject(surface, kept);
        DeleteObject(bitmap);
        DeleteDC(surface);
    }

    // The surface takes the inside's new size; what was drawn on it is gone
    // until the next drawing, and the box shows its back colour till then.
    void rescaled() override {
        const RECT on_form = rect_on_form();
        SetWindowPos(window, nullptr, on_form.left, on_form.top, on_form.right - on_form.left,
                     on_form.bottom - on_form.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        RECT client{};
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;
        const HDC window_dc = GetDC(window);
        const HBITMAP resized = CreateCompatibleBitmap(window_dc, width, height);
        ReleaseDC(window, window_dc);
        const HGDIOBJ replaced = SelectObject(surface, resized);
        if (bitmap)
            DeleteObject(replaced);
        else
            kept = replaced;  // the context's own, selected back before it goes
        bitmap = resized;
        refreshed = false;
    }
    NativePictureBox(const NativePictureBox&) = delete;
    NativePictureBox& operator=(const NativePictureBox&) = delete;

    static HWND make_window(Control& container, const PictureBoxSettings& settings) {
        static const ATOM kClass = register_window_class("deviv picture", procedure);
        const bool sunken = settings.border == Border::Sunken;
        return CreateWindowExA(sunken ? WS_EX_CLIENTEDGE : 0, MAKEINTATOM(kClass), "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, container.native().form, nullptr,
                               instance_handle(), nullptr);
    }

    // The flat border is a one-pixel line in the window text colour, outside
    // the client area. (WS_BORDER would take the window frame colour, which
    // is grey on some desktops.)
    static bool frame_flat_border(HWND window, UINT message, LPARAM lparam) {
        if (message == WM_NCCALCSIZE) {
            InflateRect(reinterpret_cast<RECT*>(lparam), -1, -1);  // the first rectangle, either way
            return true;
        }
        if (message != WM_NCPAINT) return false;
        RECT outer{};
        GetWindowRect(window, &outer);
        const HDC window_dc = GetWindowDC(window);
        const OwnedBrush line = make_brush(kSysWindowText);
        const RECT all{0, 0, outer.right - outer.left, outer.bottom - outer.top};
        FrameRect(window_dc, &all, line.get());
        ReleaseDC(window, window_dc);
        return true;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* box = reinterpret_cast<NativePictureBox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (box && message == WM_PAINT) {
            PAINTSTRUCT paint{};
            const HDC window_dc = BeginPaint(window, &paint);
            if (box->refreshed)
                BitBlt(window_dc, 0, 0, box->width, box->height, box->surface, 0, 0, SRCCOPY);
            else
                fill(window_dc, {0, 0, box->width, box->height}, box->back);
            EndPaint(window, &paint);
            return 0;
        }
        if (box && message == WM_ERASEBKGND) return 1;
        if (box && box->flat && frame_flat_border(window, message, lparam)) return 0;
        return DefWindowProcA(window, message, wparam, lparam);
    }

    DevivRef back;
    bool flat;
    int32_t width = 0, height = 0;
    HDC surface = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
    bool refreshed = false;
};

NativePictureBox& box_of(const Control& control) { return static_cast<NativePictureBox&>(control.native()); }

}  // namespace

PictureBox::PictureBox(Control& container, Rect rect, const PictureBoxSettings& settings)
    : Control(std::make_unique<NativePictureBox>(container, rect, settings)) {
    to_colorref(settings.back);  // an unknown system colour is refused here, not when painting
}

// Written every tick; only a new colour costs a repaint.
void PictureBox::BackDeviv(DevivRef colour) {
    NativePictureBox& box = box_of(*this);
    to_colorref(colour);
    if (box.back == colour) return;
    box.back = colour;
    if (!box.refreshed) InvalidateRect(box.window, nullptr, FALSE);
}

float PictureBox::ScaleWidth() const { return static_cast<float>(box_of(*this).width); }
float PictureBox::ScaleHeight() const { return static_cast<float>(box_of(*this).height); }

win32::HDC PictureBox::hDC() const { return reinterpret_cast<win32::HDC>(box_of(*this).surface); }

void PictureBox::Cls() {
    const NativePictureBox& box = box_of(*this);
    fill(box.surface, {0, 0, box.width, box.height}, box.back);
}

void PictureBox::Refresh() {
    NativePictureBox& box = box_of(*this);
    box.refreshed = true;
    InvalidateRect(box.window, nullptr, FALSE);
    UpdateWindow(box.window);
}

}  // namespace forms
