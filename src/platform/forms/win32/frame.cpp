#include "platform/forms/win32/appearance.h"
#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// Half a line of the font, where a caption would go, measured once.
int32_t half_line(const Font& font, double scale) {
    const OwnedFont handle = make_font(font, scale);
    const HDC screen = GetDC(nullptr);
    TEXTMETRICA metrics{};
    {
        const Selected selected(screen, handle.get());
        GetTextMetricsA(screen, &metrics);
    }
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight / 2;
}

// An etched rectangle, its top edge that half line down.
struct DrawnFrame : NativeControl {
    DrawnFrame(Control& container, Rect rect, const FrameSettings& settings)
        : NativeControl(container, rect), font(settings.font), edge_top(half_line(font, scale)) {}

    void rescaled() override { edge_top = half_line(font, scale); }

    void paint(HDC hdc, POINT origin) override {
        RECT box{origin.x, origin.y, origin.x + rect.right - rect.left, origin.y + rect.bottom - rect.top};
        fill(hdc, box, kSysButtonFace);
        box.top += edge_top;
        DrawEdge(hdc, &box, EDGE_ETCHED, BF_RECT);
    }

    Font font;
    int32_t edge_top;
};

}  // namespace

Frame::Frame(Control& container, Rect rect, const FrameSettings& settings)
    : Control(std::make_unique<DrawnFrame>(container, rect, settings)) {
    native().draw_on_form();
}

}  // namespace forms
