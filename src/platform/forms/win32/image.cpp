#include <string>

#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// The pictures are icons in the program's resources, so that their
// transparent pixels show what lies under them.
struct DrawnImage : NativeControl {
    DrawnImage(Control& container, Rect rect, const ImageSettings& settings)
        : NativeControl(container, rect),
          picture(static_cast<HICON>(LoadImageA(instance_handle(), std::string(settings.picture).c_str(), IMAGE_ICON,
                                                0, 0, LR_DEFAULTCOLOR))) {
        ICONINFO info{};
        if (!picture || !GetIconInfo(picture, &info)) return;
        BITMAP mask{};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        width = mask.bmWidth;
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
    ~DrawnImage() override { DestroyIcon(picture); }
    DrawnImage(const DrawnImage&) = delete;
    DrawnImage& operator=(const DrawnImage&) = delete;

    // At its own size, never stretched to the control. A picture is a length,
    // like the controls: on a scaled monitor it grows with them, each of its
    // pixels a square of device pixels.
    void paint(HDC hdc, POINT origin) override {
        const int32_t size = round_to_int32(width * scale);
        DrawIconEx(hdc, origin.x, origin.y, picture, size, size, 0, nullptr, DI_NORMAL);
    }

    HICON picture;
    int32_t width = 0;  // in its own pixels; square
};

}  // namespace

Image::Image(Control& container, Rect rect, const ImageSettings& settings)
    : Control(std::make_unique<DrawnImage>(container, rect, settings)) {
    native().draw_on_form();
}

void Image::on_click(std::function<void()> procedure) { native().click = std::move(procedure); }

}  // namespace forms
