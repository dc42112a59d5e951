#include <optional>
#include <string>

#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// Posted to a form closed by the user: its close action may unload it, which
// must not happen inside the close message itself.
constexpr UINT kClosed = WM_APP + 1;

struct NativeForm : NativeControl {
    using NativeControl::NativeControl;
    std::function<void()> closed;
    NativeControl* pressed = nullptr;  // the drawn control the left button went down on
    std::vector<HWND> tab_order;
    HWND focused = nullptr;  // the control that had the focus when the form was left
};

NativeForm* form_of(HWND window) { return reinterpret_cast<NativeForm*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// Paints the drawn controls over the back colour, through a bitmap so that
// nothing flickers.
void paint_form(NativeForm& form) {
    PAINTSTRUCT paint{};
    const HDC window_dc = BeginPaint(form.window, &paint);
    const RECT& dirty = paint.rcPaint;
    const int width = dirty.right - dirty.left, height = dirty.bottom - dirty.top;
    const HDC buffer = CreateCompatibleDC(window_dc);
    const HBITMAP pixels = CreateCompatibleBitmap(window_dc, width, height);
    {
        const Selected selected(buffer, pixels);
        SetViewportOrgEx(buffer, -dirty.left, -dirty.top, nullptr);
        fill(buffer, dirty, kSysButtonFace);
        form.paint_drawn(buffer, {0, 0}, dirty);
        SetViewportOrgEx(buffer, 0, 0, nullptr);
        BitBlt(window_dc, dirty.left, dirty.top, width, height, buffer, 0, 0, SRCCOPY);
    }
    DeleteObject(pixels);
    DeleteDC(buffer);
    EndPaint(form.window, &paint);
}

POINT point_of(LPARAM lparam) {
    return {static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

LRESULT CALLBACK form_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    NativeForm* form = form_of(window);
    if (!form) return DefWindowProcA(window, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: paint_form(*form); return 0;
        case WM_ERASEBKGND: return 1;
        // A press and a release on the same drawn control is a click on it. A
        // quick second click is a click too: the class takes no double clicks.
        case WM_LBUTTONDOWN:
            form->pressed = form->drawn_at(point_of(lparam));
            SetCapture(window);
            return 0;
        case WM_LBUTTONUP: {
            ReleaseCapture();
            NativeControl* released = form->drawn_at(point_of(lparam));
            if (released && std::exchange(form->pressed, nullptr) == released && released->click)
                dispatch(released->click);
            return 0;
        }
        case WM_CTLCOLOREDIT:  // the text box answers for its own colours
            return SendMessageA(reinterpret_cast<HWND>(lparam), message, wparam, lparam);
        // Like a dialog: the focus comes back to where it was, at first to the
        // first control in tab order.
        case WM_ACTIVATE:
            if (form->tab_order.empty()) break;
            if (LOWORD(wparam) == WA_INACTIVE)
                form->focused = GetFocus();
            else
                SetFocus(form->focused && IsChild(window, form->focused) ? form->focused : form->tab_order.front());
            return 0;
        // Moved to a monitor of another scale (per-monitor aware only): the
        // controls laid out at it, the window where Windows suggests.
        case WM_DPICHANGED: {
            form->rescale(HIWORD(wparam) / 96.0);
            const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            PostMessageA(window, kClosed, 0, 0);
            return 0;
        case kClosed:
            if (form->closed) {
                const std::function<void()> closed = form->closed;  // may unload the form
                closed();
            }
            return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// A fixed single border with a close box and a minimise box; a companion is a
// popup without caption or frame, and no taskbar button.
DWORD style_of(const FormSettings& settings) {
    return settings.borderless ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
}
DWORD extended_style_of(const FormSettings& settings) { return settings.borderless ? WS_EX_TOOLWINDOW : 0; }

// The system's scale sizes a new window; on a monitor of another scale (its
// scaling changed since sign-in) the client area is sized again at the
// monitor's, around the frame as it measures there.
void fit_client_area(HWND window, const FormSettings& settings) {
    const double scale = window_scale(window);
    if (scale == device_scale()) return;
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const auto pixels = [scale](Twips twips) { return round_to_int32(device_pixels_from_twips(twips, scale)); };
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left - client.right + pixels(settings.client_width),
                 outer.bottom - outer.top - client.bottom + pixels(settings.client_height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND make_window(const FormSettings& settings) {
    static const ATOM kClass = register_window_class("deviv form", form_procedure);
    const DWORD style = style_of(settings) | WS_CLIPCHILDREN;
    const DWORD extended = extended_style_of(settings);
    RECT outer{0, 0, device_pixels(settings.client_width), device_pixels(settings.client_height)};
    AdjustWindowRectEx(&outer, style, FALSE, extended);
    const std::string caption(settings.caption);
    const HWND window = CreateWindowExA(extended, MAKEINTATOM(kClass), caption.c_str(), style, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                        nullptr, instance_handle(), nullptr);
    fit_client_area(window, settings);
    const std::string icon_name(settings.icon);
    if (!icon_name.empty()) {
        const HICON icon = LoadIconA(instance_handle(), icon_name.c_str());
        SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    return window;
}

NativeForm& native_form(const Control& form) { return static_cast<NativeForm&>(form.native()); }

RECT outer_rect(const Control& form) {
    RECT outer{};
    GetWindowRect(form.native().window, &outer);
    return outer;
}

// Moves the outer rectangle's top-left; a coordinate not given stays.
void move_outer(const Control& form, std::optional<Twips> left, std::optional<Twips> top) {
    const RECT outer = outer_rect(form);
    SetWindowPos(form.native().window, nullptr, left ? device_pixels(*left) : outer.left,
                 top ? device_pixels(*top) : outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Form::Form(const FormSettings& settings) : Control(std::make_unique<NativeForm>(make_window(settings))) {
    SetWindowLongPtrA(native().window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&native()));
}

// Windows measures from the primary monitor's top-left already.
Twips Form::Left() const { return twips_from(outer_rect(*this).left); }
Twips Form::Top() const { return twips_from(outer_rect(*this).top); }
Twips Form::Width() const {
    const RECT outer = outer_rect(*this);
    return twips_from(outer.right - outer.left);
}
Twips Form::Height() const {
    const RECT outer = outer_rect(*this);
    return twips_from(outer.bottom - outer.top);
}

void Form::Left(Twips value) { move_outer(*this, value, std::nullopt); }
void Form::Top(Twips value) { move_outer(*this, std::nullopt, value); }

win32::HWND Form::hWnd() const { return reinterpret_cast<win32::HWND>(native().window); }

int16_t Form::WindowState() const {
    if (IsIconic(native().window)) return 1;
    if (IsZoomed(native().window)) return 2;
    return 0;
}

bool Form::Visible() const { return IsWindowVisible(native().window) != 0; }

void Form::Show() { ShowWindow(native().window, SW_SHOW); }

void Form::Hide() { ShowWindow(native().window, SW_HIDE); }

void Form::when_closed(std::function<void()> action) { native_form(*this).closed = std::move(action); }

void Form::tab_order(std::initializer_list<const Control*> controls) {
    NativeForm& form = native_form(*this);
    HWND previous = HWND_TOP;
    for (const Control* control : controls) {
        const HWND window = control->native().window;
        SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | WS_TABSTOP);
        // Tab goes through the children in their z-order.
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        form.tab_order.push_back(window);
        previous = window;
    }
}

}  // namespace forms
