/*
 * Puts a system edit control behind a TextBox and takes over its window procedure to answer the
 * colour question with the box's own text colour, back colour and brush. The constructor hands the
 * object to the window through its user data and swaps in the subclass procedure. BackDeviv builds
 * the back brush, and release_window puts the system's procedure back when the window is
 * destroyed. rescaled keeps the window's place and font in step with the form's scale.
 */
#include <string>

#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// The system's edit control in a sunken edge. Its form passes on the colour
// question (WM_CTLCOLOREDIT), which the box answers through its subclass.
struct NativeTextBox : NativeControl {
    NativeTextBox(Control& container, Rect rect, const TextBoxSettings& settings)
        : NativeControl(container, rect, make_window(container)), fore(settings.fore) {
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The user data is set first, so the subclass procedure finds the box from the first
        // message it handles; the system procedure returned here takes every other message.
        system_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
        rescaled();
        // Converting the colour now refuses an unknown system colour when the box is made, not
        // when it is painted.
        to_colorref(fore);
    }

    // The old font goes only once the edit control has the new one.
    void rescaled() override {
        const RECT on_form = rect_on_form();
        // The edit is a child of the form's window, not of its container, so it is placed by its
        // rectangle on the form.
        SetWindowPos(window, nullptr, on_form.left, on_form.top, on_form.right - on_form.left,
                     on_form.bottom - on_form.top, SWP_NOZORDER | SWP_NOACTIVATE);
        OwnedFont scaled = make_font(kDefaultFont, scale);
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(scaled.get()), TRUE);
        font = std::move(scaled);
    }

    static HWND make_window(Control& container) {
        return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_AUTOHSCROLL,
                               0, 0, 0, 0, container.native().form, nullptr, instance_handle(), nullptr);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* box = reinterpret_cast<NativeTextBox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_CTLCOLOREDIT) {
            const auto hdc = reinterpret_cast<HDC>(wparam);
            SetTextColor(hdc, to_colorref(box->fore));
            SetBkColor(hdc, to_colorref(box->back));
            return reinterpret_cast<LRESULT>(box->back_brush.get());
        }
        return CallWindowProcA(box->system_procedure, window, message, wparam, lparam);
    }

    // Runs from destroy_window before the user data is cleared, so the messages the destruction
    // sends go to the system's procedure and not to this object.
    void release_window() override {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_procedure));
    }

    DevivRef fore;
    // Stays 0, with an empty brush, until the TextBox constructor calls BackDeviv.
    DevivRef back = 0;
    OwnedBrush back_brush;
    OwnedFont font;
    WNDPROC system_procedure = nullptr;
};

NativeTextBox& box_of(const Control& control) { return static_cast<NativeTextBox&>(control.native()); }

}  // namespace

TextBox::TextBox(Control& container, Rect rect, const TextBoxSettings& settings)
    : Control(std::make_unique<NativeTextBox>(container, rect, settings)) {
    BackDeviv(settings.back);
}

std::string TextBox::Text() const {
    const HWND window = native().window;
    // One more character than the text, for the terminating null GetWindowTextA writes; the string
    // is then cut to the count copied, so "abc" takes a 4-character buffer and comes back with 3.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TextBox::Text(const std::string& text) { SetWindowTextA(native().window, text.c_str()); }

void TextBox::BackDeviv(DevivRef colour) {
    NativeTextBox& box = box_of(*this);
    box.back_brush = make_brush(colour);
    box.back = colour;
    // Erasing too (TRUE) makes the whole edit draw again, asking for its colours anew and getting
    // the new brush.
    InvalidateRect(box.window, nullptr, TRUE);
}

}  // namespace forms
