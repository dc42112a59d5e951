#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// An etched rectangle whose top edge sits half a line of the frame's font
// down, where a caption would go.
struct DrawnFrame : NativeControl {
    DrawnFrame(Control& container, Rect rect, const FrameSettings& settings)
        : NativeControl(container, rect), font(make_font(settings.font)) {}

    void paint(HDC hdc, POINT origin) override {
        RECT box{origin.x, origin.y, origin.x + rect.right - rect.left, origin.y + rect.bottom - rect.top};
        fill(hdc, box, kSysButtonFace);
        TEXTMETRICA metrics{};
        {
            const Selected selected(hdc, font.get());
            GetTextMetricsA(hdc, &metrics);
        }
        box.top += metrics.tmHeight / 2;
        DrawEdge(hdc, &box, EDGE_ETCHED, BF_RECT);
    }

    OwnedFont font;
};

}  // namespace

Frame::Frame(Control& container, Rect rect, const FrameSettings& settings)
    : Control(std::make_unique<DrawnFrame>(container, rect, settings)) {
    native().draw_on_form();
}

}  // namespace forms
