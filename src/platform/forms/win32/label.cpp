#include <string>

#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

UINT format_of(Alignment align) {
    switch (align) {
        case Alignment::Right: return DT_RIGHT;
        case Alignment::Center: return DT_CENTER;
        case Alignment::Left: break;
    }
    return DT_LEFT;
}

struct DrawnLabel : NativeControl {
    DrawnLabel(Control& container, Rect rect, const LabelSettings& settings)
        : NativeControl(container, rect), settings(settings), caption(settings.caption),
          font(make_font(settings.font, scale)) {}

    void rescaled() override { font = make_font(settings.font, scale); }

    void paint(HDC hdc, POINT origin) override {
        RECT box{origin.x, origin.y, origin.x + rect.right - rect.left, origin.y + rect.bottom - rect.top};
        if (!settings.transparent) fill(hdc, box, settings.back);
        if (settings.border) DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        const Selected selected(hdc, font.get());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, to_colorref(settings.fore));
        DrawTextA(hdc, caption.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX | format_of(settings.align));
    }

    LabelSettings settings;
    std::string caption;
    OwnedFont font;
};

DrawnLabel& label_of(const Control& control) { return static_cast<DrawnLabel&>(control.native()); }

}  // namespace

Label::Label(Control& container, Rect rect, const LabelSettings& settings)
    : Control(std::make_unique<DrawnLabel>(container, rect, settings)) {
    native().draw_on_form();
}

std::string Label::Caption() const { return label_of(*this).caption; }

// Repaints come when the event loop is idle, so a caption written several
// times in one tick (the hex value is built in three steps) is drawn once,
// and one that ends as it began is not drawn at all.
void Label::Caption(const std::string& text) {
    DrawnLabel& label = label_of(*this);
    if (text == label.caption) return;
    label.caption = text;
    label.invalidate();
}

void Label::on_click(std::function<void()> procedure) { native().click = std::move(procedure); }

}  // namespace forms
