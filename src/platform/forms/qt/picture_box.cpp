#include <QFrame>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <memory>
#include <optional>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/frame_pacing.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/gdi/objects.h"

namespace forms {
namespace {

// Shows the surface as it was at the last Refresh, over the back colour.
class SurfaceFrame : public QFrame {
public:
    using QFrame::QFrame;
    std::optional<QImage> shown;

protected:
    void paintEvent(QPaintEvent* event) override {
        // A Refresh repaints the inside only, where the border has nothing to draw.
        if (!contentsRect().contains(event->rect())) QFrame::paintEvent(event);
        if (!shown) return;
        QPainter painter(this);
        painter.setClipRect(contentsRect());
        painter.drawImage(contentsRect().topLeft(), *shown);
    }
};

struct NativePictureBox : NativeControl {
    using NativeControl::NativeControl;
    SurfaceFrame& frame() const { return static_cast<SurfaceFrame&>(*widget); }
    DevivRef back = 0;
    std::unique_ptr<gdi::Surface> surface;
};

NativePictureBox& box_of(const Control& control) { return static_cast<NativePictureBox&>(control.native()); }

// The raster as it is now, in the screen's pixel format. A DevivRef holds red,
// green and blue in its low three bytes, the byte order of RGBX8888 on a
// little-endian machine, which Qt turns into RGB32 many pixels at a time; the
// result is then copied to the screen as it is. The copy keeps the frame shown
// until the next Refresh, whatever is drawn on the surface meanwhile.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
QImage to_qimage(const gdi::Raster& raster) {
    QImage image = QImage(reinterpret_cast<const uchar*>(raster.pixels()), raster.width(), raster.height(),
                          static_cast<qsizetype>(raster.width()) * static_cast<qsizetype>(sizeof(DevivRef)),
                          QImage::Format_RGBX8888)
                       .convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(device_scale());
    return image;
}

}  // namespace

PictureBox::PictureBox(Control& container, Rect rect, const PictureBoxSettings& settings)
    : Control(std::make_unique<NativePictureBox>(make_child<SurfaceFrame>(container, rect))) {
    NativePictureBox& box = box_of(*this);
    QFrame& frame = box.frame();
    frame.setAutoFillBackground(true);
    if (settings.border == Border::Sunken) give_sunken_border(frame);
    if (settings.border == Border::Flat) give_flat_border(frame);
    // The surface has the screen's device pixels, so that the magnifier's
    // pixels and lines stay one device pixel on a scaled desktop.
    const QSize inside = frame.contentsRect().size() * device_scale();
    box.surface = std::make_unique<gdi::Surface>(inside.width(), inside.height());
    box.back = settings.back;
    set_colour(frame, QPalette::Window, settings.back);
}

// Written every tick; only a new colour costs a repaint, once a frame.
void PictureBox::BackDeviv(DevivRef colour) {
    NativePictureBox& box = box_of(*this);
    if (box.back == colour) return;
    box.back = colour;
    QWidget& widget = *box.widget;
    show_at_next_frame(widget, [&widget, colour] { set_colour(widget, QPalette::Window, colour); });
}

float PictureBox::ScaleWidth() const { return static_cast<float>(box_of(*this).surface->raster().width()); }
float PictureBox::ScaleHeight() const { return static_cast<float>(box_of(*this).surface->raster().height()); }

win32::HDC PictureBox::hDC() const { return box_of(*this).surface.get(); }

void PictureBox::Cls() {
    NativePictureBox& box = box_of(*this);
    box.surface->canvas()->fill(to_deviv(to_qcolor(box.back)));
}

// A frame the same as the one shown is not shown again: the repaint would be
// damage on the screen, and a magnifier looking at itself would be told of
// it and draw again, for ever. Looking at itself, it settles in a few frames.
void PictureBox::Refresh() {
    NativePictureBox& box = box_of(*this);
    QImage frame = to_qimage(box.surface->raster());
    if (box.frame().shown == frame) return;
    box.frame().shown = std::move(frame);
    // The border stays as it is.
    box.frame().repaint(box.frame().contentsRect());
}

}  // namespace forms
