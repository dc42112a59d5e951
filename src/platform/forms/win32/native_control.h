// What stands behind a forms::Control in the Win32 backend.
//
// Forms, picture boxes and text boxes are windows. Frames, labels and images
// are drawn by the form they lie on, bottom of the pile first, so a
// transparent label shows whatever lies under it; the form finds which of
// them a click is on.
#pragma once

#include <functional>
#include <vector>

#include "platform/forms/forms.h"

// After our headers: <windows.h> defines TRUE, FALSE, SRCCOPY and the like
// as macros.
#include <windows.h>

namespace forms {

struct NativeControl {
    NativeControl(const NativeControl&) = delete;
    NativeControl& operator=(const NativeControl&) = delete;
    virtual ~NativeControl();

    // A form.
    explicit NativeControl(HWND window);
    // A control, given its place in twips in its container.
    NativeControl(Control& container, Rect rect, HWND window = nullptr);

    NativeControl* container = nullptr;    // none for a form
    HWND form = nullptr;                   // the form's window the control lies on
    HWND window = nullptr;                 // its own window; none for drawn controls and timers
    double scale = 1.0;                    // device pixels to a 96 dpi pixel, on the form's monitor
    Rect place{};                          // in twips, in the container
    RECT rect{};                           // the same in device pixels
    std::vector<NativeControl*> drawn;     // drawn controls in this container, top of the pile first
    std::vector<NativeControl*> contents;  // every control in this container
    std::function<void()> click;

    // Draws the control with its top-left at origin, clipped to its rectangle.
    virtual void paint(HDC, POINT) {}

    // The form went to a monitor of another scale: this control and those
    // inside it are laid out again at that scale.
    void rescale(double new_scale);
    // Makes again, at the new scale, what the control sizes by it (its
    // window's place, fonts, pictures, surface).
    virtual void rescaled() {}

    // Twips to device pixels at the control's scale.
    int32_t pixels(Twips twips) const;
    // Its place at that scale.
    RECT placed() const;

    // Where the control lies in its form's client area.
    RECT rect_on_form() const;
    // Asks for a repaint of a drawn control.
    void invalidate() const;

    // A drawn control: the form paints it and passes clicks on it.
    void draw_on_form();

    // Destroys the window while this object is still whole: its procedure
    // lets go of the object first, and what the window draws with (fonts,
    // brushes, bitmaps) goes only with the object, after the window.
    void destroy_window();
    // Gives back what the control changed in its window besides the user data.
    virtual void release_window() {}

    // The top drawn control at a point of this container's client area.
    NativeControl* drawn_at(POINT point);
    // Paints the drawn controls in this container, bottom of the pile first.
    void paint_drawn(HDC hdc, POINT origin, const RECT& clip);
};

// Device pixels to a pixel of a 96 dpi desktop (see units.h): the system's,
// for places on the screen, and a window's, for what lies in it.
double device_scale();
double window_scale(HWND window);
int32_t device_pixels(Twips twips);
Twips twips_from(int32_t pixels);

HINSTANCE instance_handle();

// A window class of the program's with the arrow cursor and the procedure;
// classes without CS_DBLCLKS take no double clicks, so each click is a click.
ATOM register_window_class(const char* name, WNDPROC procedure);

}  // namespace forms
