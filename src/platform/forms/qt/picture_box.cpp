#include <QFrame>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

struct NativePictureBox : NativeControl {
    using NativeControl::NativeControl;
    DevivRef back = 0;
};

NativePictureBox& box_of(const Control& control) { return static_cast<NativePictureBox&>(control.native()); }

}  // namespace

PictureBox::PictureBox(Control& container, Rect rect, const PictureBoxSettings& settings)
    : Control(std::make_unique<NativePictureBox>(make_child<QFrame>(container, rect))) {
    auto& frame = static_cast<QFrame&>(*native().widget);
    frame.setAutoFillBackground(true);
    if (settings.border) give_sunken_border(frame);
    box_of(*this).back = ~settings.back;  // anything but the colour, so it is set
    BackDeviv(settings.back);
}

// Written every tick; only a new colour costs a repaint.
void PictureBox::BackDeviv(DevivRef colour) {
    NativePictureBox& box = box_of(*this);
    if (box.back == colour) return;
    set_colour(*box.widget, QPalette::Window, colour);
    box.back = colour;
}

}  // namespace forms
